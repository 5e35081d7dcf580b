#pragma once
// The state that a session shares with its writer, reader and watcher threads.
// Each field has its own lock, held only to copy or replace the value; the
// threads never take a lock of the manager.
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "pty/event_gate.hpp"
#include "pty/scrollback.hpp"
#include "pty/shell_process.hpp"
#include "base/unique_fd.hpp"
#include "shell/shell.hpp"

namespace quillpane::pty {

inline constexpr std::size_t READ_CHUNK_BYTES = 8'192;
inline constexpr std::chrono::milliseconds WATCH_INTERVAL{300};
// A session without output for WATCH_QUIET_AFTER is looked at only every
// WATCH_QUIET_INTERVAL, and at once when output comes: a new foreground
// program comes with output (the typed command's echo, the next prompt), and
// a window of idle tabs then costs no wake-ups three times a second each.
inline constexpr std::chrono::seconds WATCH_QUIET_AFTER{3};
inline constexpr std::chrono::seconds WATCH_QUIET_INTERVAL{2};

enum class WatchPace { Active, Quiet };
// Output bytes of a session waiting for its window's page (besides the
// delivery on its way there) before the reader stops reading (and the program
// writing to the terminal blocks): enough to keep a fast terminal fed over a
// round trip to a busy page, which takes all of it in one delivery. The page
// paces itself by how fast its terminal parses and holds the session's output
// while it is behind; the reader stops at once then (see pending_event_bytes).
//
// The page also states how much it wants kept ready: what its terminal parses
// in a set time. Output that parses slowly (`yes`: a scroll for every two
// characters) would otherwise wait here by the half second, all of it to be
// drawn before the prompt after Ctrl+C, while output that parses fast (`cat`
// of a text file) needs every byte of the backlog to keep its terminal busy.
// A stated amount counts, within these bounds, until another window takes the
// session up. (The page counts characters and these are bytes of its events:
// near enough for a pace.)
inline constexpr std::size_t OUTPUT_BACKLOG_BYTES = 2048u << 10;
inline constexpr std::size_t OUTPUT_BUDGET_FLOOR = 16u << 10;
// One output event holds what consecutive reads give at once, up to a
// quarter of the output the page may have waiting (so that an event adds
// little to what waits before a prompt after Ctrl+C), within these bounds.
inline constexpr std::size_t OUTPUT_EVENT_BYTES = 64u << 10;
constexpr std::size_t output_event_bytes(std::size_t backlog) {
  return std::clamp(backlog / 4, READ_CHUNK_BYTES, OUTPUT_EVENT_BYTES);
}

class SessionState {
 public:
  SessionState(shell::Shell& shell, std::string id, std::optional<std::string> window_label, pid_t pid);

  shell::Shell& shell;
  const std::string id;  // as created; events use current_id()
  Scrollback scrollback;
  ShellProcess child;
  std::atomic<bool> output_activity{false};

  // The reader saw output: the watcher announces it, and looks at once when
  // it was resting.
  void note_output();
  // The reader saw the terminal close: the shell's exit is near, and the
  // watcher looks at once and then at the active pace.
  void note_terminal_closed();

  std::string current_id() const;
  void set_current_id(std::string id);
  std::optional<std::string> window_label() const;
  // Also forgets the budget the previous window's page stated.
  void set_window_label(std::optional<std::string> label);
  // The page of `label` states how much output it can take (see
  // OUTPUT_BACKLOG_BYTES); ignored unless that window shows the session.
  void set_output_budget(const std::string& label, std::size_t bytes);
  // The bytes of output the page may have waiting: its stated budget, else
  // OUTPUT_BACKLOG_BYTES.
  std::size_t output_backlog() const;
  std::optional<std::string> foreground_process() const;
  void set_foreground_process(std::optional<std::string> name);

  // Send an event unless the session has ended; none when it has.
  std::optional<Status> emit(const std::string& event, const nlohmann::json& payload);
  std::optional<Status> emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload);

  // Holds the reader back while the page of `label` (none: of every window)
  // has more than output_backlog() bytes of the output `event` to take; false
  // once the session ended.
  bool wait_for_page(const std::optional<std::string>& label, const std::string& event);

  // Ending: no event is sent once end() returns; the reader and the writer's
  // waits wake on closing_fd(), the watcher on its stop flag.
  void end();
  bool ended() const { return events_.closed(); }
  int closing_fd() const { return closing_.get(); }

  // The watcher's pause: WATCH_INTERVAL, or when Quiet WATCH_QUIET_INTERVAL
  // cut short by output; true when the session ended meanwhile.
  bool wait_watch_interval(WatchPace pace = WatchPace::Active);

 private:
  mutable std::shared_mutex id_mutex_;
  std::string current_id_;
  mutable std::shared_mutex label_mutex_;
  std::optional<std::string> window_label_;
  std::optional<std::size_t> output_budget_;  // stated by the page of window_label_
  mutable std::shared_mutex foreground_mutex_;
  std::optional<std::string> foreground_process_;

  EventGate events_;
  UniqueFd closing_;  // an eventfd, readable from end() on
  std::mutex watch_mutex_;
  std::condition_variable watch_cv_;
  bool watch_stop_ = false;
  bool terminal_closed_ = false;
  std::atomic<bool> watch_resting_{false};
};

}  // namespace quillpane::pty
