#include "pty/shell_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "lib/unique_fd.hpp"

namespace quillpane::pty {

std::optional<pid_t> ShellProcess::pid() const {
  std::lock_guard lock(mutex_);
  if (reaped_) return std::nullopt;
  return pid_;
}

std::optional<uint32_t> ShellProcess::wait_locked(int options) {
  if (reaped_) return std::nullopt;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, options);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return std::nullopt;
  reaped_ = true;
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  return 1u;
}

std::optional<uint32_t> ShellProcess::try_wait() {
  std::lock_guard lock(mutex_);
  return wait_locked(WNOHANG);
}

bool ShellProcess::with_pid(const std::function<void(pid_t)>& fn) const {
  std::lock_guard lock(mutex_);
  if (reaped_) return false;
  fn(pid_);
  return true;
}

void ShellProcess::signal_group(int sig) const {
  std::lock_guard lock(mutex_);
  if (!reaped_) ::kill(-pid_, sig);
}

void ShellProcess::reap(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  // A pidfd lets us sleep until the exit; without one, poll the status.
  UniqueFd pidfd;
  bool killed = false;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (reaped_ || wait_locked(WNOHANG)) return;
      if (!pidfd) pidfd = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
      if (!killed && std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        killed = true;
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int timeout = killed ? 1000 : static_cast<int>(std::max<long>(1, left.count()));
    if (pidfd) {
      pollfd p{pidfd.get(), POLLIN, 0};
      ::poll(&p, 1, timeout);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, 20)));
    }
  }
}

}  // namespace quillpane::pty
