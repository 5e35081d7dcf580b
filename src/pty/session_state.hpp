#pragma once
// The state that a session shares with its writer, reader and watcher threads.
// Each field has its own lock, held only to copy or replace the value; the
// threads never take a lock of the manager.
#include <sys/types.h>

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
// Output bytes of a session waiting for its window's page (besides the
// delivery on its way there) before the reader stops reading (and the program
// writing to the terminal blocks): enough to keep a fast terminal fed over a
// round trip to a busy page. The
// page paces itself by how fast its terminal parses and holds the session's
// output while it is behind; the reader stops at once then (see
// pending_event_bytes), so little waits here before the prompt after Ctrl+C.
inline constexpr std::size_t OUTPUT_BACKLOG_BYTES = 512u << 10;

class SessionState {
 public:
  SessionState(shell::Shell& shell, std::string id, std::optional<std::string> window_label, pid_t pid);

  shell::Shell& shell;
  const std::string id;  // as created; events use current_id()
  Scrollback scrollback;
  ShellProcess child;
  std::atomic<bool> output_activity{false};

  std::string current_id() const;
  void set_current_id(std::string id);
  std::optional<std::string> window_label() const;
  void set_window_label(std::optional<std::string> label);
  std::optional<std::string> foreground_process() const;
  void set_foreground_process(std::optional<std::string> name);

  // Send an event unless the session has ended; none when it has.
  std::optional<Status> emit(const std::string& event, const nlohmann::json& payload);
  std::optional<Status> emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload);

  // Holds the reader back while the page of `label` (none: of every window)
  // has more than OUTPUT_BACKLOG_BYTES of the output `event` to take; false
  // once the session ended.
  bool wait_for_page(const std::optional<std::string>& label, const std::string& event);

  // Ending: no event is sent once end() returns; the reader and the writer's
  // waits wake on closing_fd(), the watcher on its stop flag.
  void end();
  bool ended() const { return events_.closed(); }
  int closing_fd() const { return closing_.get(); }

  // The watcher's pause: true when the session ended meanwhile.
  bool wait_watch_interval();

 private:
  mutable std::shared_mutex id_mutex_;
  std::string current_id_;
  mutable std::shared_mutex label_mutex_;
  std::optional<std::string> window_label_;
  mutable std::shared_mutex foreground_mutex_;
  std::optional<std::string> foreground_process_;

  EventGate events_;
  UniqueFd closing_;  // an eventfd, readable from end() on
  std::mutex watch_mutex_;
  std::condition_variable watch_cv_;
  bool watch_stop_ = false;
};

}  // namespace quillpane::pty
