/*
 * Holds what a session's threads share and the means to pace and stop them. Events pass through a
 * gate that end() closes, so emit() and wait_for_page() find out about the end from the gate
 * itself. Threads blocked in poll wake on an eventfd, while the watcher sleeps on a condition
 * variable that end(), note_output() and note_terminal_closed() signal. The reader is slowed down
 * by comparing the page's pending bytes with the budget kept beside the window label.
 */
#include "pty/session_state.hpp"

#include <poll.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillpane::pty {

// `id` is declared before current_id_, so it copies session_id before that is moved from.
SessionState::SessionState(shell::Shell& shell, std::string session_id, std::optional<std::string> window_label,
                           pid_t pid)
    : shell(shell),
      id(session_id),
      child(pid),
      current_id_(std::move(session_id)),
      window_label_(std::move(window_label)),
      closing_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // PtySession::create catches this and ends the shell that is already running.
  if (!closing_) throw std::system_error(errno, std::generic_category(), "eventfd");
}

std::string SessionState::current_id() const {
  std::shared_lock lock(id_mutex_);
  return current_id_;
}

void SessionState::set_current_id(std::string id) {
  std::unique_lock lock(id_mutex_);
  current_id_ = std::move(id);
}

std::optional<std::string> SessionState::window_label() const {
  std::shared_lock lock(label_mutex_);
  return window_label_;
}

void SessionState::set_window_label(std::optional<std::string> label) {
  std::unique_lock lock(label_mutex_);
  // Setting the same label again keeps the budget.
  if (label != window_label_) output_budget_.reset();
  window_label_ = std::move(label);
}

void SessionState::set_output_budget(const std::string& label, std::size_t bytes) {
  std::unique_lock lock(label_mutex_);
  // Label and budget share a lock, so a statement from a window that no longer shows the session
  // cannot slip in.
  if (window_label_ != label) return;
  // A stated 1,000 bytes becomes 16,384, for example.
  output_budget_ = std::clamp(bytes, OUTPUT_BUDGET_FLOOR, OUTPUT_BACKLOG_BYTES);
}

std::size_t SessionState::output_backlog() const {
  std::shared_lock lock(label_mutex_);
  return output_budget_.value_or(OUTPUT_BACKLOG_BYTES);
}

std::optional<std::string> SessionState::foreground_process() const {
  std::shared_lock lock(foreground_mutex_);
  return foreground_process_;
}

void SessionState::set_foreground_process(std::optional<std::string> name) {
  std::unique_lock lock(foreground_mutex_);
  foreground_process_ = std::move(name);
}

std::optional<Status> SessionState::emit(const std::string& event, const nlohmann::json& payload) {
  // Stays empty when the gate is closed, which tells an ended session from a failed send.
  std::optional<Status> result;
  events_.pass([&] { result = shell.emit(event, payload); });
  return result;
}

std::optional<Status> SessionState::emit_to(const std::string& label, const std::string& event,
                                            const nlohmann::json& payload) {
  std::optional<Status> result;
  events_.pass([&] { result = shell.emit_to(label, event, payload); });
  return result;
}

bool SessionState::wait_for_page(const std::optional<std::string>& label, const std::string& event) {
  constexpr int kRecheckMs = 3;
  for (;;) {
    std::size_t pending = 0;
    if (!events_.pass([&] { pending = shell.pending_event_bytes(label, event); })) return false;
    if (pending <= output_backlog()) return true;
    pollfd closing{closing_.get(), POLLIN, 0};
    // Serves as a 3 ms sleep that end() cuts short; a timeout leads to another look at the pending
    // bytes.
    if (::poll(&closing, 1, kRecheckMs) > 0) return false;
  }
}

void SessionState::end() {
  events_.close();
  uint64_t one = 1;
  ssize_t ignored = ::write(closing_.get(), &one, sizeof one);
  (void)ignored;
  {
    // Changing the flag under the mutex keeps the watcher from missing the wake-up between its
    // test and its sleep.
    std::lock_guard lock(watch_mutex_);
    watch_stop_ = true;
  }
  watch_cv_.notify_all();
}

void SessionState::note_output() {
  output_activity.store(true);
  // Paired with the watcher's store of watch_resting_ before it checks for
  // output under the lock: one of the two sees the other.
  if (!watch_resting_.load()) return;
  { std::lock_guard lock(watch_mutex_); }
  // Taking the lock once before this means that a resting watcher is either asleep already or has
  // yet to test for output, so the wake-up is not lost.
  watch_cv_.notify_all();
}

void SessionState::note_terminal_closed() {
  {
    std::lock_guard lock(watch_mutex_);
    terminal_closed_ = true;
  }
  watch_cv_.notify_all();
}

bool SessionState::wait_watch_interval(WatchPace pace) {
  std::unique_lock lock(watch_mutex_);
  // After the terminal closed, the quiet wait's condition would hold at once and the watcher would
  // spin, so the fixed interval is used.
  if (pace == WatchPace::Active || terminal_closed_)
    return watch_cv_.wait_for(lock, WATCH_INTERVAL, [&] { return watch_stop_; });
  watch_resting_.store(true);
  watch_cv_.wait_for(lock, WATCH_QUIET_INTERVAL,
                     [&] { return watch_stop_ || terminal_closed_ || output_activity.load(); });
  watch_resting_.store(false);
  // Waking for output or a closed terminal gives false, so the watcher makes another pass.
  return watch_stop_;
}

}  // namespace quillpane::pty
