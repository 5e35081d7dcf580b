#pragma once
// One terminal: a login shell on a new pseudo-terminal with its writer, reader
// and watcher threads. Dropping a session ends it: its events stop at once, the
// writer sends what is queued and end of file, the terminal is hung up (the
// shell's group and the foreground group get SIGHUP), every process group of
// the session still there after a grace gets SIGKILL and the shell is reaped.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "pty/pty_writer.hpp"
#include "pty/session_state.hpp"
#include "base/unique_fd.hpp"
#include "shell/shell.hpp"

namespace quillpane::pty {

class PtySession {
 public:
  // Errors: "Failed to open PTY: {}", "Shell does not exist: {}", "Could not
  // find shell: {}", "Failed to spawn command: {}", "Failed to start PTY session: {}".
  static Result<std::unique_ptr<PtySession>> create(std::string id, std::string cwd, uint16_t cols, uint16_t rows,
                                                    shell::Shell& shell, std::optional<std::string> window_label,
                                                    std::optional<std::string> shell_name);
  struct Token {
   private:
    Token() = default;
    friend class PtySession;
  };
  PtySession(Token, std::shared_ptr<SessionState> state, std::shared_ptr<UniqueFd> master, UniqueFd slave);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  const std::string& id() const { return state_->id; }

  // Queue input or a new size, in call order; `done` (if any) is called on the
  // writer's thread once it has been carried out. Never blocks.
  // Error: "Failed to send write: channel closed" once the writer has ended
  // (a resize is then carried out at once).
  Status write(std::string bytes, Completion done = {});
  Status resize(uint16_t cols, uint16_t rows, Completion done = {});

  // The scrollback decoded, invalid sequences replaced.
  std::string scrollback_text() const;

  std::string current_id() const { return state_->current_id(); }
  void set_current_id(std::string id) { state_->set_current_id(std::move(id)); }
  std::optional<std::string> window_label() const { return state_->window_label(); }
  void set_window_label(std::optional<std::string> label) { state_->set_window_label(std::move(label)); }
  void set_output_budget(const std::string& label, std::size_t bytes) { state_->set_output_budget(label, bytes); }
  std::optional<std::string> foreground_process() const { return state_->foreground_process(); }

  // The shell's pid until it has been reaped.
  std::optional<pid_t> pid() const { return state_->child.pid(); }
  // Whether the shell has a named child process now.
  bool has_running_process() const;
  // The shell's working folder now.
  std::optional<std::string> cwd() const;

  // Outlives the session: lets a caller wait until its processes are gone.
  std::shared_ptr<const SessionState> state() const { return state_; }

 private:
  Status start_threads();

  std::shared_ptr<SessionState> state_;
  std::shared_ptr<UniqueFd> master_;
  UniqueFd slave_;  // kept open for the session's life
  PtyWriter writer_;
  bool watcher_started_ = false;
};

}  // namespace quillpane::pty
