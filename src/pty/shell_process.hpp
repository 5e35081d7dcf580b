#pragma once
// The handle of a session's shell process. Only this handle reaps the shell,
// and only by its own pid; once reaped the pid is forgotten, so that a later
// process that reuses it is never looked at or signalled. An exited shell is
// left a zombie until the session ends: its pid is the session id of whatever
// it left behind, and the zombie keeps that number from being reused while the
// session's processes are looked up and killed.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace quillpane::pty {

// How long an ended session's processes may take to go after the hang-up
// before every process group of the session is killed.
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
  // The shell is not reaped here (see above).
  std::optional<uint32_t> try_wait();

  // Runs `fn(pid)` while the shell cannot be reaped (its pid cannot be reused);
  // false when it already has been.
  bool with_pid(const std::function<void(pid_t)>& fn) const;

  // Sends `sig` to the shell's process group while the shell is not reaped.
  void signal_group(int sig) const;

  // After a hang-up: waits until the shell and every process of its session
  // have ended; whatever is left after `grace` gets SIGKILL, group by group.
  // Then reaps the shell.
  void reap(std::chrono::milliseconds grace);

  // Waits until reap() has reaped the shell; false when `deadline` came first.
  bool wait_reaped(std::chrono::steady_clock::time_point deadline) const;

 private:
  std::optional<uint32_t> peek_exit_locked();
  void reap_locked();

  mutable std::mutex mutex_;
  mutable std::condition_variable reaped_cv_;
  pid_t pid_;
  bool exited_ = false;  // reported by try_wait()
  bool reaped_ = false;
};

}  // namespace quillpane::pty
