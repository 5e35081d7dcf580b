/*
 * Plays a whole shell in memory: windows are records in a map, with one list of labels for
 * creation order and one for stacking, while events and dialogs are recorded for the caller to
 * inspect. One mutex guards this state and the task queue. Handlers, tasks and dialog answers run
 * with the mutex released, so they can call back into the shell. run() or run_pending() drains the
 * queue, and request_exit() tells the handler, destroys the windows and then sets the code that
 * ends run().
 */
#include "shell/memory/memory_shell.hpp"

#include <algorithm>
#include <cmath>

#include "shell/last_window.hpp"

namespace quillpane::shell {
namespace {

// Passes the first answer to the future and drops later ones, because setting a promise twice
// throws. The mutex makes the check and the setting one step when two threads answer. If the last
// owner lets go without answering, the future throws a broken promise error instead of waiting
// forever.
class PromiseResponder : public Responder {
 public:
  std::future<CallAnswer> future() { return promise_.get_future(); }
  void resolve_text(std::string json_text) override { answer({true, std::move(json_text)}); }
  void reject(std::string error) override { answer({false, std::move(error)}); }

 private:
  void answer(CallAnswer a) {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
    promise_.set_value(std::move(a));
  }
  std::mutex mutex_;
  bool answered_ = false;
  std::promise<CallAnswer> promise_;
};

}  // namespace

// The thread that constructs the shell counts as its main thread from then on.
MemoryShell::MemoryShell(std::filesystem::path app_data_dir)
    : main_thread_(std::this_thread::get_id()), app_data_dir_(std::move(app_data_dir)) {
  monitors_.push_back(Monitor{"memory-0", {0, 0}, {1920, 1080}, 1.0});
}

void MemoryShell::set_command_handler(CommandHandler handler) { router_.set_command_handler(std::move(handler)); }
void MemoryShell::set_window_event_handler(WindowEventHandler handler) {
  window_event_handler_ = std::move(handler);
}
void MemoryShell::set_exit_requested_handler(std::function<void()> handler) {
  exit_requested_handler_ = std::move(handler);
}

int MemoryShell::run(std::function<void()> on_ready) {
  if (on_ready) on_ready();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      queue_cv_.wait(lock, [&] { return !queue_.empty() || exit_code_.has_value(); });
      // The wait ended, so an empty queue means that an exit code is set. Testing the queue first
      // lets tasks that are already queued run before the loop ends.
      if (queue_.empty()) return *exit_code_;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs outside the lock, since a task may post another or change windows.
    task();
  }
}

void MemoryShell::request_exit(int code) {
  {
    // Only the first request counts, also one made while exiting.
    std::lock_guard lock(mutex_);
    if (exiting_) return;
    // Set before the handler runs, so a request made from the handler or from a Destroyed event
    // returns at once and the first code stands.
    exiting_ = true;
  }
  if (exit_requested_handler_) exit_requested_handler_();
  // Walks a copy of the labels, because destroy_window() edits order_. The copy is taken after the
  // handler ran, so windows it closed are not in it.
  for (const auto& label : window_labels()) (void)destroy_window(label);
  std::lock_guard lock(mutex_);
  // Stored last, so run() cannot return while windows are still being destroyed.
  exit_code_ = code;
  queue_cv_.notify_all();
}

void MemoryShell::post_to_main(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  queue_cv_.notify_all();
}

bool MemoryShell::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

// Never waits and does not look at the exit code. Tasks posted by a running task are run in the
// same call: one task that posts a second gives 2.
size_t MemoryShell::run_pending() {
  size_t count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return count;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    ++count;
  }
}

// A label in use is refused before anything changes. A new window goes to the end of both lists,
// which makes it the topmost one.
Status MemoryShell::create_window(const WindowOptions& options) {
  {
    std::lock_guard lock(mutex_);
    if (windows_.count(options.label))
      return err("a window with label " + options.label + " already exists");
    MemoryWindow w;
    w.options = options;
    w.title = options.title;
    if (options.position) w.position = *options.position;
    // The logical size is taken as physical pixels, in line with the scale of 1.0 that
    // scale_factor() reports; 800.5 rounds to 801.
    w.size = {static_cast<uint32_t>(std::lround(options.inner_size.width)),
              static_cast<uint32_t>(std::lround(options.inner_size.height))};
    w.visible = options.visible;
    w.maximized = options.maximized;
    w.ignore_cursor_events = options.ignore_cursor_events;
    windows_.emplace(options.label, std::move(w));
    order_.push_back(options.label);
    stack_.push_back(options.label);
  }
  return {};
}

bool MemoryShell::window_exists(const std::string& label) {
  std::lock_guard lock(mutex_);
  return windows_.count(label) > 0;
}

std::vector<std::string> MemoryShell::window_labels() {
  std::lock_guard lock(mutex_);
  return order_;
}

std::vector<std::string> MemoryShell::window_labels_topmost_first() {
  std::lock_guard lock(mutex_);
  // stack_ holds the topmost window at its back, hence the reversed copy.
  return {stack_.rbegin(), stack_.rend()};
}

// The caller must hold mutex_. Removing the label before adding it keeps it in the list once:
// raising a in a, b, c gives b, c, a.
void MemoryShell::raise_in_stack(const std::string& label) {
  stack_.erase(std::remove(stack_.begin(), stack_.end(), label), stack_.end());
  stack_.push_back(label);
}

// The map and both lists change under one lock, so they always name the same windows. The event
// follows after the lock is released, and its handler already finds the window gone.
Status MemoryShell::destroy_window(const std::string& label) {
  {
    std::lock_guard lock(mutex_);
    if (!windows_.erase(label)) return err(no_window_error(label));
    order_.erase(std::remove(order_.begin(), order_.end(), label), order_.end());
    stack_.erase(std::remove(stack_.begin(), stack_.end(), label), stack_.end());
  }
  window_event(label, WindowEventKind::Destroyed);
  return {};
}

// No lock may be held here: the closing rule calls the handler and then this shell's own locking
// methods.
void MemoryShell::user_close(const std::string& label) { close_on_request(*this, label, window_event_handler_); }

void MemoryShell::window_event(const std::string& label, WindowEventKind kind) {
  if (window_event_handler_) window_event_handler_(WindowEvent{label, kind});
}

// Runs fn under the lock, so fn must not call methods that lock again. The readers below return
// plain values, so no result points into the map after the lock is gone.
template <typename F>
auto MemoryShell::with_window(const std::string& label, F&& fn)
    -> Result<std::invoke_result_t<F, MemoryWindow&>> {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return err(no_window_error(label));
  return fn(it->second);
}

// The counterpart for changes: what fn returns is dropped, and an unknown label gives an error
// with nothing changed.
template <typename F>
Status MemoryShell::change_window(const std::string& label, F&& fn) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return err(no_window_error(label));
  fn(it->second);
  return {};
}

Status MemoryShell::show(const std::string& label) {
  return change_window(label, [](MemoryWindow& w) { w.visible = true; });
}
Status MemoryShell::hide(const std::string& label) {
  return change_window(label, [](MemoryWindow& w) { w.visible = false; });
}
// Writes the flag of every window, so that exactly one ends up focused; visibility stays as it
// was.
Status MemoryShell::focus(const std::string& label) {
  std::lock_guard lock(mutex_);
  if (!windows_.count(label)) return err(no_window_error(label));
  for (auto& [other_label, w] : windows_) w.focused = other_label == label;
  raise_in_stack(label);
  return {};
}
// Unlike focus(), this also shows the window and counts the call in `raised`.
Status MemoryShell::raise_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return err(no_window_error(label));
  it->second.visible = true;
  it->second.raised += 1;
  for (auto& [other_label, w] : windows_) w.focused = other_label == label;
  raise_in_stack(label);
  return {};
}
Status MemoryShell::maximize(const std::string& label) {
  return change_window(label, [](MemoryWindow& w) { w.maximized = true; });
}
Status MemoryShell::unmaximize(const std::string& label) {
  return change_window(label, [](MemoryWindow& w) { w.maximized = false; });
}
Status MemoryShell::set_title(const std::string& label, const std::string& title) {
  return change_window(label, [&](MemoryWindow& w) { w.title = title; });
}
Status MemoryShell::set_position(const std::string& label, PhysicalPosition position) {
  return change_window(label, [&](MemoryWindow& w) { w.position = position; });
}
Status MemoryShell::set_outer_size(const std::string& label, PhysicalSize size) {
  return change_window(label, [&](MemoryWindow& w) { w.size = size; });
}
Status MemoryShell::set_ignore_cursor_events(const std::string& label, bool ignore) {
  return change_window(label, [&](MemoryWindow& w) { w.ignore_cursor_events = ignore; });
}
Result<PhysicalPosition> MemoryShell::outer_position(const std::string& label) {
  return with_window(label, [](MemoryWindow& w) { return w.position; });
}
// Windows have no frame here, so inner and outer geometry read the same fields.
Result<PhysicalPosition> MemoryShell::inner_position(const std::string& label) {
  return with_window(label, [](MemoryWindow& w) { return w.position; });
}
Result<PhysicalSize> MemoryShell::outer_size(const std::string& label) {
  return with_window(label, [](MemoryWindow& w) { return w.size; });
}
Result<PhysicalSize> MemoryShell::inner_size(const std::string& label) {
  return with_window(label, [](MemoryWindow& w) { return w.size; });
}
Result<bool> MemoryShell::is_visible(const std::string& label) {
  return with_window(label, [](MemoryWindow& w) { return w.visible; });
}
Result<bool> MemoryShell::is_maximized(const std::string& label) {
  return with_window(label, [](MemoryWindow& w) { return w.maximized; });
}
Result<double> MemoryShell::scale_factor(const std::string& label) {
  // Goes through the lookup although the answer is fixed, so that an unknown label still gives an
  // error.
  return with_window(label, [](MemoryWindow&) { return 1.0; });
}

std::optional<CursorPosition> MemoryShell::cursor_position() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

bool MemoryShell::left_button_down() {
  std::lock_guard lock(mutex_);
  return left_button_down_;
}

std::vector<Monitor> MemoryShell::monitors() {
  std::lock_guard lock(mutex_);
  return monitors_;
}

Status MemoryShell::emit(const std::string& event, const nlohmann::json& payload) {
  std::lock_guard lock(mutex_);
  // The missing label tells this record apart from one made by emit_to().
  events_.push_back({std::nullopt, event, payload});
  return {};
}

Status MemoryShell::emit_to(const std::string& label, const std::string& event,
                            const nlohmann::json& payload) {
  std::lock_guard lock(mutex_);
  // The label is not checked, so an event for a window that does not exist is recorded too.
  events_.push_back({label, event, payload});
  return {};
}

Result<std::filesystem::path> MemoryShell::app_data_dir() {
  std::lock_guard lock(mutex_);
  if (app_data_dir_error_) return err(*app_data_dir_error_);
  return app_data_dir_;
}

// Returns at once with the dialog unanswered; `done` waits in a queue until
// answer_message_dialog() calls it. The record fills one of its two options fields, which tells
// the kind of dialog.
void MemoryShell::message_dialog(const std::string& parent, MessageDialogOptions options,
                                 std::function<void(bool)> done) {
  std::lock_guard lock(mutex_);
  dialogs_.push_back({parent, std::move(options), std::nullopt});
  open_message_dialogs_.push_back(std::move(done));
}

void MemoryShell::file_dialog(const std::string& parent, FileDialogOptions options,
                              std::function<void(std::vector<std::string>)> done) {
  std::lock_guard lock(mutex_);
  dialogs_.push_back({parent, std::nullopt, std::move(options)});
  // File dialogs wait in a queue of their own, so each kind is answered oldest first, whatever the
  // other has open.
  open_file_dialogs_.push_back(std::move(done));
}

// Counted even when an exit is already under way and the request below has no effect.
void MemoryShell::relaunch() {
  {
    std::lock_guard lock(mutex_);
    ++relaunches_;
  }
  request_exit(0);
}

std::vector<MemoryShell::ShownDialog> MemoryShell::dialogs() const {
  std::lock_guard lock(mutex_);
  return dialogs_;
}

// Answers the oldest open message dialog, or returns false when none is open. The callback is
// taken off the queue before it runs, so it may open another dialog, which then waits for its own
// answer.
bool MemoryShell::answer_message_dialog(bool yes) {
  std::function<void(bool)> done;
  {
    std::lock_guard lock(mutex_);
    if (open_message_dialogs_.empty()) return false;
    done = std::move(open_message_dialogs_.front());
    open_message_dialogs_.pop_front();
  }
  done(yes);
  return true;
}

bool MemoryShell::answer_file_dialog(std::vector<std::string> paths) {
  std::function<void(std::vector<std::string>)> done;
  {
    std::lock_guard lock(mutex_);
    if (open_file_dialogs_.empty()) return false;
    done = std::move(open_file_dialogs_.front());
    open_file_dialogs_.pop_front();
  }
  done(std::move(paths));
  return true;
}

std::future<CallAnswer> MemoryShell::invoke(const std::string& window, const std::string& command,
                                            nlohmann::json args, PageOrigin origin) {
  auto responder = std::make_shared<PromiseResponder>();
  // Taken before the responder is moved into the invocation below, which leaves this pointer null.
  auto future = responder->future();
  router_.route(Invocation{command, std::move(args), window, std::move(responder)}, origin);
  return future;
}

std::vector<EmittedEvent> MemoryShell::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void MemoryShell::clear_events() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

// Returns a copy, which later changes in the shell do not reach.
std::optional<MemoryWindow> MemoryShell::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void MemoryShell::set_cursor(std::optional<CursorPosition> position) {
  std::lock_guard lock(mutex_);
  cursor_ = position;
}

void MemoryShell::set_left_button_down(bool down) {
  std::lock_guard lock(mutex_);
  left_button_down_ = down;
}

void MemoryShell::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

// While an error is set, app_data_dir() returns it in place of the path; passing nothing brings
// the path back.
void MemoryShell::set_app_data_dir_error(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  app_data_dir_error_ = std::move(error);
}

Status MemoryShell::write_clipboard(const std::string& text) {
  std::lock_guard lock(mutex_);
  clipboard_ = text;
  return {};
}

std::optional<std::string> MemoryShell::clipboard_text() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

size_t MemoryShell::pending_event_bytes(const std::optional<std::string>& label, const std::string& event) {
  (void)label;
  std::lock_guard lock(mutex_);
  auto it = event_backlog_.find(event);
  // The larger backlog counts: 100 bytes for the page and 40 for the event give 100. An event
  // without an entry counts as 0, and the label plays no part.
  return std::max(page_backlog_.load(), it == event_backlog_.end() ? 0 : it->second);
}

void MemoryShell::set_event_backlog(const std::string& event, size_t bytes) {
  std::lock_guard lock(mutex_);
  // Replaces the earlier figure and does not add to it, so 0 clears the event's backlog.
  event_backlog_[event] = bytes;
}

}  // namespace quillpane::shell
