#include "pty/pty_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace quillpane::pty {
namespace {

std::string os_error(int code) { return std::strerror(code); }

// What the child reports when it cannot reach exec.
struct ChildFailure {
  int step;
  int error;
};

enum Step : int { kSetsid, kControllingTty, kStdio, kChdir, kExec };

const char* step_text(int step) {
  switch (step) {
    case kSetsid: return "setsid";
    case kControllingTty: return "set controlling terminal";
    case kStdio: return "set up standard streams";
    case kChdir: return "chdir";
    default: return nullptr;
  }
}

[[noreturn]] void child_fail(int pipe_fd, int step) {
  ChildFailure failure{step, errno};
  ssize_t ignored = ::write(pipe_fd, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

// Only async-signal-safe calls from here on: the parent has other threads.
[[noreturn]] void run_child(int slave_fd, int pipe_fd, const char* program, char* const* argv, char* const* envp,
                            const char* cwd, int max_fd) {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (::setsid() < 0) child_fail(pipe_fd, kSetsid);
  if (::ioctl(slave_fd, TIOCSCTTY, 0) < 0) child_fail(pipe_fd, kControllingTty);
  for (int fd = 0; fd < 3; ++fd)
    if (::dup2(slave_fd, fd) < 0) child_fail(pipe_fd, kStdio);
  if (::chdir(cwd) < 0) child_fail(pipe_fd, kChdir);

  // Every other descriptor closes at exec (the error pipe included).
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < max_fd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);

  ::execve(program, argv, envp);
  child_fail(pipe_fd, kExec);
}

}  // namespace

Result<PtyPair> open_pty(uint16_t cols, uint16_t rows) {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return err("Failed to open PTY: " + os_error(errno));
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
    return err("Failed to open PTY: " + os_error(errno));
  char name[128];
  if (int e = ::ptsname_r(master.get(), name, sizeof name); e != 0) return err("Failed to open PTY: " + os_error(e));
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return err("Failed to open PTY: " + os_error(errno));
  int flags = ::fcntl(master.get(), F_GETFL);
  if (flags < 0 || ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) < 0)
    return err("Failed to open PTY: " + os_error(errno));
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(master.get(), TIOCSWINSZ, &size) != 0) return err("Failed to open PTY: " + os_error(errno));
  return PtyPair{std::move(master), std::move(slave)};
}

Status set_window_size(int master_fd, uint16_t cols, uint16_t rows) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(master_fd, TIOCSWINSZ, &size) != 0) return err("Failed to resize PTY: " + os_error(errno));
  return {};
}

Result<pid_t> spawn_on_pty(const ChildCommand& command, int slave_fd) {
  // Everything the child needs is prepared here: after fork it may not allocate.
  std::vector<std::string> arg_strings;
  arg_strings.push_back(command.program);
  arg_strings.insert(arg_strings.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = command.env;
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  rlimit limit{};
  int max_fd = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536))
                   : 65536;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return err("Failed to spawn command: " + os_error(errno));
  UniqueFd report_read(fds[0]), report_write(fds[1]);

  pid_t pid = ::fork();
  if (pid < 0) return err("Failed to spawn command: " + os_error(errno));
  if (pid == 0)
    run_child(slave_fd, report_write.get(), command.program.c_str(), argv.data(), envp.data(),
              command.cwd.c_str(), max_fd);
  report_write.reset();

  ChildFailure failure{};
  std::size_t got = 0;
  while (got < sizeof failure) {
    ssize_t n = ::read(report_read.get(), reinterpret_cast<char*>(&failure) + got, sizeof failure - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) return pid;  // exec closed the pipe

  // The child stopped before exec and exits: reap it here.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got < sizeof failure) return err("Failed to spawn command: child ended before exec");
  std::string message = os_error(failure.error);
  if (const char* step = step_text(failure.step)) message = std::string(step) + ": " + message;
  return err("Failed to spawn command: " + message);
}

std::string end_of_file_sequence(int master_fd) {
  std::string sequence = "\n";
  termios attrs{};
  if (::tcgetattr(master_fd, &attrs) == 0) {
    if (attrs.c_cc[VEOF] != 0) sequence += static_cast<char>(attrs.c_cc[VEOF]);
  } else {
    sequence += '\x04';
  }
  return sequence;
}

}  // namespace quillpane::pty
