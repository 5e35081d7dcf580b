#pragma once
// Awaiting work handed to the runtime's blocking pool from a command task.
#include <exception>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "base/runtime.hpp"

namespace quillpane::commands {

// Why a blocking task could not complete, as the runtime describes it.
inline std::string describe_failure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "task failed";
  }
}

// Runs `work` on the blocking pool and waits for it. A task that throws is a
// failed task: the error is `failure_prefix` and the runtime's description.
template <typename F>
auto run_blocking(F work, const std::string& failure_prefix) -> Result<std::invoke_result_t<F>> {
  auto future = runtime::shared().blocking_future(std::move(work));
  try {
    return future.get();
  } catch (...) {
    return err(failure_prefix + describe_failure(std::current_exception()));
  }
}

}  // namespace quillpane::commands
