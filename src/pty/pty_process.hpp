#pragma once
// The pseudo-terminal layer: opening a terminal pair, starting a program on its
// slave side as a session leader, resizing it, and the end-of-file sequence.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::pty {

struct PtyPair {
  UniqueFd master;  // non-blocking; close-on-exec
  UniqueFd slave;   // close-on-exec
  std::string slave_path;
};

// A new terminal of `rows` lines and `cols` columns. Error: "Failed to open PTY: {}".
Result<PtyPair> open_pty(uint16_t cols, uint16_t rows);

// Error: "Failed to resize PTY: {}".
Status set_window_size(int master_fd, uint16_t cols, uint16_t rows);

struct ChildCommand {
  std::string program;             // a path; not looked up
  std::vector<std::string> args;   // after argv[0], which is `program`
  std::string cwd;                 // already checked to be a folder
  std::vector<std::string> env;    // "NAME=value" entries
};

// Starts `command` in a new session with the terminal at `terminal` (a slave's
// path) as its standard streams and controlling terminal, a cleared signal
// mask, default signal dispositions and no other descriptor of ours. Our
// memory is not copied. Errors: "Failed to spawn command: chdir: {}" for a
// folder that cannot be entered, "Failed to spawn command: {}" otherwise.
Result<pid_t> spawn_on_pty(const ChildCommand& command, const std::string& terminal);

// What closing the input side of a terminal writes: a newline and the
// terminal's end-of-file character (unless that is disabled).
std::string end_of_file_sequence(int master_fd);

}  // namespace quillpane::pty
