#pragma once
// One running instance per data folder. The first start takes a lock on a
// file in the folder and listens on a Unix socket beside it; a later start
// finds the lock taken, hands its request to the running instance over the
// socket and exits. The running instance serves requests on the runtime's
// workers and answers only peers of its own user.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <asio/any_io_executor.hpp>

#include "base/result.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::instance {

inline constexpr const char* kLockFileName = "instance.lock";
inline constexpr const char* kSocketFileName = "instance.sock";

class InstanceLock {
 public:
  // Creates the folder, takes its lock without waiting and listens on its
  // socket. None when another process holds the lock.
  // Error: "Failed to take the instance lock in {}: {}".
  static Result<std::optional<InstanceLock>> acquire(const std::filesystem::path& data_dir);

  InstanceLock(InstanceLock&&) noexcept;
  InstanceLock& operator=(InstanceLock&&) noexcept;
  ~InstanceLock();  // stops serving, then lets the lock go

  // Answers every later start on `executor`: `on_request` runs there and,
  // when it served the request (true), the start is told so. Requests that
  // came before wait until then.
  void serve(const asio::any_io_executor& executor, std::function<bool()> on_request);
  // Answers no more starts (they wait for the lock); the lock is kept until
  // this is dropped.
  void stop_serving();

 private:
  struct Server;
  InstanceLock(UniqueFd lock, UniqueFd listener) : lock_(std::move(lock)), listener_(std::move(listener)) {}

  UniqueFd lock_;
  UniqueFd listener_;  // until serve() hands it over
  std::shared_ptr<Server> server_;
};

// A later start's side: asks the running instance of `data_dir` to raise its
// main window and waits at most `timeout` for the answer. True once served;
// false when no instance listens now (it is starting or ending: try the lock
// again). Error: "QuillPane is already running for {} but did not answer: {}".
Result<bool> hand_over(const std::filesystem::path& data_dir, std::chrono::milliseconds timeout);

}  // namespace quillpane::instance
