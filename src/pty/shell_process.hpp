#pragma once
// The handle of a session's shell process. Only this handle reaps the shell,
// and only by its own pid; once reaped the pid is forgotten, so that a later
// process that reuses it is never looked at or signalled.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace quillpane::pty {

// How long an ended session's shell may take to go after the hang-up before
// it is killed.
inline constexpr std::chrono::milliseconds kReapGrace{2000};

class ShellProcess {
 public:
  explicit ShellProcess(pid_t pid) : pid_(pid) {}
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // The pid while the shell has not been reaped.
  std::optional<pid_t> pid() const;

  // Checks without blocking whether the shell has exited: its exit status, or 1
  // when a signal ended it. Reported once; a failed check counts as running.
  std::optional<uint32_t> try_wait();

  // Runs `fn(pid)` while the shell cannot be reaped (its pid cannot be reused);
  // false when it already has been.
  bool with_pid(const std::function<void(pid_t)>& fn) const;

  // Sends `sig` to the shell's process group while the shell is not reaped.
  void signal_group(int sig) const;

  // After a hang-up: waits for the shell to end, sends it SIGKILL when it is
  // still there after `grace`, and reaps it.
  void reap(std::chrono::milliseconds grace);

 private:
  std::optional<uint32_t> wait_locked(int options);

  mutable std::mutex mutex_;
  pid_t pid_;
  bool reaped_ = false;
};

}  // namespace quillpane::pty
