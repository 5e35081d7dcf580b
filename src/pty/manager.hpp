#pragma once
// The terminal-session manager: sessions keyed by id, with their owning window.
// Lock order: `sessions` before `session_windows` (and the unclaimed ids), a manager lock before one
// lock of one session; no manager lock is held while an event is sent.
// Ending a session never blocks: its threads finish the ending on their own.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/once_cell.hpp"
#include "base/result.hpp"
#include "pty/session.hpp"
#include "shell/shell.hpp"

namespace quillpane::pty {

class PtyManager {
 public:
  PtyManager() = default;
  ~PtyManager();  // ends every session
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;

  // Ends a session with the same id, records `window_label` as owner (kept
  // when the start fails) and starts the new session.
  Status spawn(const std::string& id, std::string cwd, uint16_t cols, uint16_t rows, shell::Shell& shell,
               std::optional<std::string> window_label, std::optional<std::string> shell_name);

  // spawn() in two steps, so that the first can run in call order with kill()
  // while the slow start runs elsewhere. begin_spawn() ends a session with the
  // same id and any start of that id still under way; a kill() or another
  // begin_spawn() of the id before finish_spawn() returns cancels this start:
  // the new session is ended at once and finish_spawn() answers
  // "Session {} was ended while it started".
  using SpawnTicket = uint64_t;
  SpawnTicket begin_spawn(const std::string& id, const std::optional<std::string>& window_label);
  Status finish_spawn(SpawnTicket ticket, const std::string& id, std::string cwd, uint16_t cols, uint16_t rows,
                      shell::Shell& shell, std::optional<std::string> window_label,
                      std::optional<std::string> shell_name);
  // spawn() for a session that no page has asked for yet but one is known to
  // want soon. Until a window takes it up (set_session_window(), a rename, a
  // new spawn or a kill of the id), end_if_unclaimed() ends it.
  Status prestart(const std::string& id, std::string cwd, uint16_t cols, uint16_t rows, shell::Shell& shell,
                  const std::string& window_label, std::optional<std::string> shell_name);
  void end_if_unclaimed(const std::string& id);

  // Queue input / a new size; `done` is called once it has been carried out.
  // Errors: "Session {} not found", "Failed to send write: channel closed".
  Status write(const std::string& id, std::string bytes, Completion done = {});
  Status resize(const std::string& id, uint16_t cols, uint16_t rows, Completion done = {});
  // With a caller label, only the recorded owner may end the session; anyone
  // else (or a session without owner) gets success and nothing happens.
  Status kill(const std::string& id, const std::optional<std::string>& caller);
  Result<std::string> get_scrollback(const std::string& id);
  // The page of the window `label` can take `bytes` of the session's output
  // (see OUTPUT_BACKLOG_BYTES); nothing happens while another window shows it.
  // Error: "Session {} not found".
  Status set_output_budget(const std::string& id, const std::string& label, std::size_t bytes);
  Status rename_session(const std::string& old_id, const std::string& new_id);
  // "Session {} not owned by window {} (owned by {})" unless the caller is the
  // recorded owner or none is recorded.
  Status verify_ownership(const std::string& id, const std::string& caller);
  std::optional<std::string> get_session_window(const std::string& id);
  void set_session_window(const std::string& id, const std::string& label);
  Result<bool> has_running_process(const std::string& id);
  std::vector<std::string> get_sessions_for_window(const std::string& label);
  // The foreground names last stored by the watchers; no system call.
  std::unordered_map<std::string, std::optional<std::string>> get_all_foreground_processes();
  bool exists(const std::string& id);
  Result<std::optional<std::string>> get_cwd(const std::string& id);

  // Ends every session and waits (at most the reap grace and a little more)
  // until their processes are gone. At quit, call it before the shell that the
  // sessions send their events to goes away.
  void end_all();

  // The shell's pid of a live session (tests and benchmarks).
  std::optional<pid_t> shell_pid(const std::string& id);

 private:
  std::shared_mutex sessions_mutex_;
  std::unordered_map<std::string, std::unique_ptr<PtySession>> sessions_;
  // Starts under way by ticket, with their session id; guarded by sessions_mutex_.
  std::unordered_map<SpawnTicket, std::string> starting_;
  std::unordered_set<SpawnTicket> cancelled_;
  SpawnTicket next_ticket_ = 1;
  std::shared_mutex windows_mutex_;
  std::unordered_map<std::string, std::string> session_windows_;
  std::unordered_set<std::string> unclaimed_;  // prestarted ids; guarded by windows_mutex_
};

// Set once by the setup routine.
extern OnceCell<PtyManager> PTY_MANAGER;

}  // namespace quillpane::pty
