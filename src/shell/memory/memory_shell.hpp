#pragma once
// The in-memory shell: windows, events and command calls kept as plain data, so
// native tests can check them without a display. The constructing thread counts
// as the main thread; posted tasks run when the test pumps them. Page calls and
// window closes follow the rules every shell shares (call_router.hpp,
// last_window.hpp).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/call_router.hpp"
#include "shell/plugins/plugins.hpp"
#include "shell/shell.hpp"

namespace quillpane::shell {

struct EmittedEvent {
  std::optional<std::string> target;  // none: to all windows
  std::string event;
  nlohmann::json payload;
  // When it was emitted, for tests of throttled notices.
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

struct MemoryWindow {
  WindowOptions options;
  std::string title;
  PhysicalPosition position;
  PhysicalSize size;
  bool visible = true;
  bool maximized = false;
  bool focused = false;
  int raised = 0;  // raise_window() calls
  bool ignore_cursor_events = false;
};

// The answer a page would get: a JSON text or an error text.
struct CallAnswer {
  bool ok = false;
  std::string value;  // JSON text when ok, the error text otherwise
  nlohmann::json json() const { return nlohmann::json::parse(value); }
};

class MemoryShell : public Shell {
 public:
  explicit MemoryShell(std::filesystem::path app_data_dir);

  void set_command_handler(CommandHandler handler) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  void set_exit_requested_handler(std::function<void()> handler) override;
  int run(std::function<void()> on_ready) override;
  void request_exit(int code) override;
  void post_to_main(std::function<void()> task) override;
  bool on_main_thread() const override;

  Status create_window(const WindowOptions& options) override;
  bool window_exists(const std::string& label) override;
  std::vector<std::string> window_labels() override;
  // Created, focused and raised windows go to the top.
  std::vector<std::string> window_labels_topmost_first() override;
  Status destroy_window(const std::string& label) override;
  Status show(const std::string& label) override;
  Status hide(const std::string& label) override;
  Status focus(const std::string& label) override;
  Status raise_window(const std::string& label) override;
  Status maximize(const std::string& label) override;
  Status unmaximize(const std::string& label) override;
  Status set_title(const std::string& label, const std::string& title) override;
  Status set_position(const std::string& label, PhysicalPosition position) override;
  Status set_outer_size(const std::string& label, PhysicalSize size) override;
  Status set_ignore_cursor_events(const std::string& label, bool ignore) override;
  Result<PhysicalPosition> outer_position(const std::string& label) override;
  Result<PhysicalPosition> inner_position(const std::string& label) override;
  Result<PhysicalSize> outer_size(const std::string& label) override;
  Result<PhysicalSize> inner_size(const std::string& label) override;
  Result<bool> is_visible(const std::string& label) override;
  Result<bool> is_maximized(const std::string& label) override;
  Result<double> scale_factor(const std::string& label) override;
  std::optional<CursorPosition> cursor_position() override;
  bool left_button_down() override;
  std::vector<Monitor> monitors() override;
  Status emit(const std::string& event, const nlohmann::json& payload) override;
  Status emit_to(const std::string& label, const std::string& event,
                 const nlohmann::json& payload) override;
  void message_dialog(const std::string& parent, MessageDialogOptions options,
                      std::function<void(bool)> done) override;
  void file_dialog(const std::string& parent, FileDialogOptions options,
                   std::function<void(std::vector<std::string>)> done) override;
  void relaunch() override;
  Result<std::filesystem::path> app_data_dir() override;
  Status write_clipboard(const std::string& text) override;
  size_t pending_event_bytes(const std::optional<std::string>& label, const std::string& event) override;

  // Test controls.
  // Output the pages have not taken yet, as every window reports it for
  // every event; set_event_backlog for one event alone.
  void set_page_backlog(size_t bytes) { page_backlog_.store(bytes); }
  void set_event_backlog(const std::string& event, size_t bytes);
  // The dialogs shown so far; answer the oldest open one with answer_*.
  struct ShownDialog {
    std::string parent;
    std::optional<MessageDialogOptions> message;
    std::optional<FileDialogOptions> file;
  };
  std::vector<ShownDialog> dialogs() const;
  bool answer_message_dialog(bool yes);
  bool answer_file_dialog(std::vector<std::string> paths);
  int relaunch_count() const { return relaunches_; }
  void set_app_info(plugins::AppInfo info) { router_.set_app_info(std::move(info)); }
  // Calls a command as the page of `window` would (one the application did
  // not serve when `origin` says so); the future is fulfilled when the
  // command answers (pump the main queue for asynchronous ones).
  std::future<CallAnswer> invoke(const std::string& window, const std::string& command,
                                 nlohmann::json args = nlohmann::json::object(),
                                 PageOrigin origin = PageOrigin::Application);
  // Runs the posted main-thread tasks; returns how many ran.
  size_t run_pending();
  // Pumps the main queue until `future` is ready or the timeout passes.
  template <typename T>
  bool wait(std::future<T>& future, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      run_pending();
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }
  std::vector<EmittedEvent> events() const;
  void clear_events();
  std::optional<MemoryWindow> window(const std::string& label) const;
  void set_cursor(std::optional<CursorPosition> position);
  void set_left_button_down(bool down);
  void set_monitors(std::vector<Monitor> monitors);
  void set_app_data_dir_error(std::optional<std::string> error);
  // Simulates the user closing a window through its frame.
  void user_close(const std::string& label);
  int exit_code() const { return exit_code_.value_or(0); }
  // The text last put on the clipboard.
  std::optional<std::string> clipboard_text() const;
  bool exit_requested() const { return exit_code_.has_value(); }

 private:
  template <typename F>
  auto with_window(const std::string& label, F&& fn) -> Result<std::invoke_result_t<F, MemoryWindow&>>;
  template <typename F>
  Status change_window(const std::string& label, F&& fn);
  void window_event(const std::string& label, WindowEventKind kind);
  void raise_in_stack(const std::string& label);  // mutex_ held

  std::thread::id main_thread_;
  std::filesystem::path app_data_dir_;
  std::optional<std::string> app_data_dir_error_;

  mutable std::mutex mutex_;
  std::condition_variable queue_cv_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, MemoryWindow> windows_;
  std::vector<std::string> order_;
  std::vector<std::string> stack_;  // bottom to top
  std::vector<EmittedEvent> events_;
  std::optional<std::string> clipboard_;
  std::optional<CursorPosition> cursor_;
  bool left_button_down_ = false;
  std::vector<Monitor> monitors_;
  bool exiting_ = false;
  std::optional<int> exit_code_;
  std::vector<ShownDialog> dialogs_;
  std::deque<std::function<void(bool)>> open_message_dialogs_;
  std::deque<std::function<void(std::vector<std::string>)>> open_file_dialogs_;
  int relaunches_ = 0;
  std::atomic<size_t> page_backlog_{0};
  std::map<std::string, size_t> event_backlog_;  // guarded by mutex_
  CallRouter router_{*this, {"QuillPane", "1.2.3", "com.ferroglen.quillpane"}};
  WindowEventHandler window_event_handler_;
  std::function<void()> exit_requested_handler_;
};

}  // namespace quillpane::shell
