#include "pty/shell_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/unique_fd.hpp"
#include "pty/process_info.hpp"

namespace quillpane::pty {
namespace {

// How often an ended session is looked at again once its shell is gone but
// other processes of it are not, and how many kill rounds at most a session
// that keeps forking gets.
constexpr std::chrono::milliseconds kSessionRecheck{50};
constexpr int kKillRounds = 20;

}  // namespace

std::optional<pid_t> ShellProcess::pid() const {
  std::lock_guard lock(mutex_);
  if (reaped_) return std::nullopt;
  return pid_;
}

std::optional<uint32_t> ShellProcess::peek_exit_locked() {
  if (reaped_) return std::nullopt;
  siginfo_t info{};
  int r;
  do {
    r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  if (r != 0 || info.si_pid != pid_) return std::nullopt;
  if (info.si_code == CLD_EXITED) return static_cast<uint32_t>(info.si_status);
  return 1u;
}

void ShellProcess::reap_locked() {
  if (reaped_) return;
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  reaped_cv_.notify_all();
}

std::optional<uint32_t> ShellProcess::try_wait() {
  std::lock_guard lock(mutex_);
  if (exited_) return std::nullopt;
  auto code = peek_exit_locked();
  if (code) exited_ = true;
  return code;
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
  // A pidfd lets us sleep until the shell exits; without one, poll.
  UniqueFd pidfd;
  int kill_rounds = 0;
  for (;;) {
    bool shell_exited = false;
    {
      std::lock_guard lock(mutex_);
      if (reaped_) return;
      shell_exited = exited_ || peek_exit_locked().has_value();
      const bool late = std::chrono::steady_clock::now() >= deadline;
      // Looking through /proc costs: only once the shell is gone or time is up.
      if (shell_exited || late) {
        // The shell is the session leader and, alive or a zombie, holds its
        // pid: every process found with that session id is one of ours.
        auto groups = session_process_groups(pid_);
        if (shell_exited && groups.empty()) return reap_locked();
        if (late) {
          if (kill_rounds++ >= kKillRounds && shell_exited) return reap_locked();
          for (pid_t group : groups) ::kill(-group, SIGKILL);
          ::kill(pid_, SIGKILL);
        }
      }
      if (!pidfd && !shell_exited) pidfd = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto wait = kill_rounds > 0 ? kSessionRecheck : std::clamp(left, std::chrono::milliseconds(1), grace);
    if (!shell_exited && pidfd) {
      pollfd p{pidfd.get(), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(wait.count()));
    } else {
      std::this_thread::sleep_for(std::min(wait, kSessionRecheck));
    }
  }
}

bool ShellProcess::wait_reaped(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  return reaped_cv_.wait_until(lock, deadline, [&] { return reaped_; });
}

}  // namespace quillpane::pty
