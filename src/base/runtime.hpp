#pragma once
// The shared asynchronous runtime: a small worker pool for tasks and timers, and
// a larger blocking pool for work that waits on processes or the disk.
#include <functional>
#include <future>
#include <type_traits>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace quillpane::runtime {

class Runtime {
 public:
  Runtime(unsigned workers, unsigned blocking);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::thread_pool& workers() { return workers_; }
  asio::thread_pool& blocking() { return blocking_; }

  void spawn(std::function<void()> task) { asio::post(workers_, std::move(task)); }
  void spawn_blocking(std::function<void()> task) { asio::post(blocking_, std::move(task)); }

  // Runs `fn` on the blocking pool; the future carries its value, or the
  // exception it threw (a failed blocking task).
  template <typename F>
  auto blocking_future(F fn) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto future = task->get_future();
    asio::post(blocking_, [task] { (*task)(); });
    return future;
  }

  // Stops accepting work and waits for running tasks (used at exit).
  void shutdown();

 private:
  asio::thread_pool workers_;
  asio::thread_pool blocking_;
};

// The process-wide runtime, created on first use.
Runtime& shared();

}  // namespace quillpane::runtime
