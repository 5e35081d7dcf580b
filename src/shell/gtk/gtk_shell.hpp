#pragma once
// The shell on GTK 3 (X11) and WebKitGTK: one GtkWindow with one WebKitWebView
// per label, all views sharing one web context and one web process.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/call_router.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/rendering_mode.hpp"
#include "shell/shell.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitSettings WebKitSettings;

namespace quillpane::shell {

namespace gtk {
class Automation;
class EventOutbox;
class MainQueue;
class WindowBackground;
}

struct GtkShellOptions {
  std::string identifier;                       // names the data folder
  AssetHandler asset_handler;                   // serves the application scheme
  bool automation = false;                      // let a WebDriver session drive the windows
  std::optional<std::string> default_icon_png;  // icon of every window
  std::string app_name;                         // reported to automation clients
  std::string app_version;                      // "major.minor.patch"
  std::vector<std::string> arguments;           // command-line arguments, for relaunch
};

class GtkShell : public Shell {
 public:
  // Initialises GTK on the calling thread, which becomes the main thread.
  // Throws std::runtime_error when no display can be opened.
  explicit GtkShell(GtkShellOptions options);
  // Before the process starts a thread (it may set the environment, which
  // is not safe beside threads): what GTK reads when it opens the display.
  static void prepare_process();
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  void set_command_handler(CommandHandler handler) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  void set_exit_requested_handler(std::function<void()> handler) override;

  int run(std::function<void()> on_ready) override;
  void request_exit(int code) override;

  // Always queued, also when called on the main thread.
  void post_to_main(std::function<void()> task) override;
  bool on_main_thread() const override;

  Status create_window(const WindowOptions& options) override;
  bool window_exists(const std::string& label) override;
  std::vector<std::string> window_labels() override;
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
  size_t pending_event_bytes(const std::optional<std::string>& label, const std::string& event) override;

  void message_dialog(const std::string& parent, MessageDialogOptions options,
                      std::function<void(bool)> done) override;
  void file_dialog(const std::string& parent, FileDialogOptions options,
                   std::function<void(std::vector<std::string>)> done) override;
  void relaunch() override;
  // Whether the loop ended for a relaunch; read once it has ended.
  bool relaunch_requested() const { return relaunch_requested_; }
  Result<std::filesystem::path> app_data_dir() override;
  Status write_clipboard(const std::string& text) override;

 private:
  struct Window;
  struct Signals;  // GTK/WebKit signal handlers

  template <typename T, typename Work>
  T on_main(Work&& work, T when_stopped);
  template <typename Work>
  auto with_window(const std::string& label, Work&& work);
  Window* find(const std::string& label);
  WebKitWebView* any_view();

  // The steps of creating a window.
  Status create_window_on_main(const WindowOptions& options);
  void build_view(Window& w);
  void build_window(Window& w, const WindowOptions& options);
  void make_transparent(Window& w, const WindowOptions& options);
  void connect_signals(Window& w);
  void load_and_show(Window& w, const WindowOptions& options);
  void request_exit_on_main(int code);
  void report(const Window& window, WindowEventKind kind);
  void forget_window(Window& window);
  void page_call(Window& window, const std::string& message, std::shared_ptr<Responder> responder);

  GtkShellOptions options_;
  CallRouter router_;
  std::shared_ptr<gtk::MainQueue> queue_;
  std::unique_ptr<gtk::EventOutbox> outbox_;  // events to the pages
  gtk::GObjectPtr<WebKitWebContext> context_;
  gtk::GObjectPtr<WebKitSettings> settings_;
  RenderingMode rendering_mode_ = RenderingMode::Software;
  std::unique_ptr<gtk::WindowBackground> background_;
  std::unique_ptr<gtk::Automation> automation_;  // automation mode only
  gtk::MainLoopPtr loop_;

  // Main thread only.
  WindowEventHandler window_event_handler_;
  std::function<void()> exit_requested_handler_;
  std::vector<std::unique_ptr<Window>> windows_;  // creation order
  bool exit_requested_ = false;
  bool relaunch_requested_ = false;
  int exit_code_ = 0;
};

}  // namespace quillpane::shell
