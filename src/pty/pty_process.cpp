/*
 * Opens a terminal pair, starts a child on its slave side and builds the bytes that signal end of
 * input. The caller opens the pair first, then passes its slave path to spawn_on_pty, which opens
 * the terminal again inside the child. Nothing here waits for the child, so the caller must reap
 * the returned pid.
 */
#include "pty/pty_process.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"
#include "base/process/spawn_setup.hpp"

namespace quillpane::pty {

Result<PtyPair> open_pty(uint16_t cols, uint16_t rows) {
  // O_NOCTTY keeps the terminal from becoming this process's own controlling terminal. UniqueFd
  // closes what is already open on each early return below.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return err("Failed to open PTY: " + os_error(errno));
  // Linux refuses to open the slave until the master is unlocked, so this comes before the open
  // below.
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
    return err("Failed to open PTY: " + os_error(errno));
  char name[128];
  // ptsname_r returns its error number, so e is reported instead of errno.
  if (int e = ::ptsname_r(master.get(), name, sizeof name); e != 0) return err("Failed to open PTY: " + os_error(e));
  // As long as this descriptor is open, the master sees no hang-up, even after the child has
  // exited.
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return err("Failed to open PTY: " + os_error(errno));
  // The reader loop reads until EAGAIN and then polls the terminal together with its closing
  // signal; a blocking master would hold it inside read.
  int flags = ::fcntl(master.get(), F_GETFL);
  if (flags < 0 || ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) < 0)
    return err("Failed to open PTY: " + os_error(errno));
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(master.get(), TIOCSWINSZ, &size) != 0) return err("Failed to open PTY: " + os_error(errno));
  return PtyPair{std::move(master), std::move(slave), name};
}

// When the size really changes, the kernel sends SIGWINCH to the terminal's foreground process
// group.
Status set_window_size(int master_fd, uint16_t cols, uint16_t rows) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(master_fd, TIOCSWINSZ, &size) != 0) return err("Failed to resize PTY: " + os_error(errno));
  return {};
}

namespace {

// Why chdir into `folder` would fail (0: it would not).
int enter_error(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // On a folder, X_OK asks for search permission, which chdir needs.
  return ::access(folder.c_str(), X_OK) == 0 ? 0 : errno;
}

}  // namespace

Result<pid_t> spawn_on_pty(const ChildCommand& command, const std::string& terminal) {
  // The child can only say that a step failed, not which: a folder that
  // cannot be entered is named here.
  if (int e = enter_error(command.cwd); e != 0) return err("Failed to spawn command: chdir: " + os_error(e));
  process::SpawnSetup setup(process::SpawnSetup::Session::New);
  // Opened in the new session without O_NOCTTY: the terminal becomes the
  // child's controlling terminal.
  setup.open(STDIN_FILENO, terminal, O_RDWR);
  // Both copies are taken from descriptor 0, so the terminal must be opened there first.
  setup.dup2(STDIN_FILENO, STDOUT_FILENO);
  setup.dup2(STDIN_FILENO, STDERR_FILENO);
  setup.chdir(command.cwd);
  setup.close_from(STDERR_FILENO + 1);
  auto pid = setup.spawn(command.program, process::ExecArgs::argv(command.program, command.args),
                         process::ExecArgs(command.env));
  if (!pid) return err("Failed to spawn command: " + pid.error());
  return pid;
}

std::string end_of_file_sequence(int master_fd) {
  // The end-of-file character only means end of file at the start of a line. After a half-typed
  // "abc" it would merely release those three bytes; the newline completes the line first.
  std::string sequence = "\n";
  termios attrs{};
  if (::tcgetattr(master_fd, &attrs) == 0) {
    // Zero means the character is disabled, and the newline is then sent alone.
    if (attrs.c_cc[VEOF] != 0) sequence += static_cast<char>(attrs.c_cc[VEOF]);
  } else {
    // With unreadable settings, fall back to Ctrl-D, the usual default.
    sequence += '\x04';
  }
  return sequence;
}

}  // namespace quillpane::pty
