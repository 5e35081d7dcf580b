#pragma once
// Helpers shared by the terminal tests: environment overrides, process checks
// and waiting on conditions with a deadline.
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <concepts>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace quillpane::pty::testing {

// Sets (or unsets, with none) one environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// No such process any more, or only its zombie (whose reaping is its parent's business).
inline bool process_gone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Polls `condition` until it holds or `timeout` passes; `pump` runs between polls.
template <typename Condition, std::invocable Pump>
bool wait_until(Condition condition, Pump pump, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pump();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return wait_until(condition, [] {}, timeout);
}

}  // namespace quillpane::pty::testing
