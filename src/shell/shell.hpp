#pragma once
// The platform-neutral web-view application shell: labelled windows that each
// host one web view, command calls from pages, events to pages, the screen and
// the application's folders. Two implementations: GTK/WebKitGTK (gtk/) for the
// real application and an in-memory one (memory/) for tests. The rules both
// follow are written once above them: the way of a page's call
// (call_router.hpp) and what closing a window does (last_window.hpp).
//
// Threading: every method may be called from any thread. The GTK shell runs
// window operations on the main thread (a call from another thread waits for
// it there), so never call a window operation from the main thread while
// holding a lock that the main thread may need.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::shell {

// Screen positions and sizes in physical pixels unless named logical.
struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};
struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};
struct LogicalSize {
  double width = 0;
  double height = 0;
};
struct CursorPosition {
  double x = 0;
  double y = 0;
};
struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
};

struct WindowOptions {
  std::string label;
  std::string url = "index.html";  // path and query on the application scheme
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  std::optional<PhysicalPosition> position;  // outer top-left
  bool decorations = true;
  bool resizable = true;
  bool visible = true;
  bool focus = true;  // take focus when shown
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool transparent = false;
  // Where the screen cannot show transparency, a transparent window is cut to
  // its inner size less this margin on every side (logical pixels), so that an
  // opaque window of the content's shape stands in for it.
  int opaque_margin = 0;
  bool ignore_cursor_events = false;
  bool maximized = false;
};

// Answers one page call exactly once, from any thread; later answers are ignored.
class Responder {
 public:
  virtual ~Responder() = default;
  // `json_text` is one serialized JSON value (records keep their own key order).
  virtual void resolve_text(std::string json_text) = 0;
  virtual void reject(std::string error) = 0;
  void resolve(const nlohmann::json& value) { resolve_text(value.dump()); }
  void resolve(const nlohmann::ordered_json& value) { resolve_text(value.dump()); }
  void resolve_null() { resolve_text("null"); }
};

struct Invocation {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  std::string window;  // the calling window's label, taken from its web view
  std::shared_ptr<Responder> responder;
};

// Returns false when it does not know the command: the shell then rejects the
// call with command_not_found_error.
using CommandHandler = std::function<bool(Invocation)>;

enum class WindowEventKind { CloseRequested, Destroyed, Moved, Resized, Focused, Unfocused };
struct WindowEvent {
  std::string label;
  WindowEventKind kind;
};
using WindowEventHandler = std::function<void(const WindowEvent&)>;

// What the application scheme answers for one request path.
struct ServedAsset {
  std::string bytes;
  std::string content_type;
  std::optional<std::string> content_security_policy;
};
using AssetHandler = std::function<Result<ServedAsset>(const std::string& path)>;

struct MessageDialogOptions {
  std::string title;
  std::string message;
  std::string kind = "info";  // "info", "warning" or "error"
  bool with_cancel = false;   // a yes/no question rather than a notice
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogOptions {
  std::string title;
  std::optional<std::string> default_path;
  bool directory = false;
  bool multiple = false;
  bool save = false;
  std::vector<FileFilter> filters;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Wiring, before run().
  virtual void set_command_handler(CommandHandler handler) = 0;
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  // Called once when exit has been requested, before any window is destroyed.
  virtual void set_exit_requested_handler(std::function<void()> handler) = 0;

  // Runs the event loop on the calling (main) thread; `on_ready` runs first,
  // inside the loop. Returns the exit code.
  virtual int run(std::function<void()> on_ready) = 0;
  virtual void request_exit(int code) = 0;

  // Main-thread queue.
  virtual void post_to_main(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;

  // Windows, by label.
  virtual Status create_window(const WindowOptions& options) = 0;
  virtual bool window_exists(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  // The same windows as the window system stacks them, the topmost first.
  virtual std::vector<std::string> window_labels_topmost_first() = 0;
  virtual Status destroy_window(const std::string& label) = 0;
  virtual Status show(const std::string& label) = 0;
  virtual Status hide(const std::string& label) = 0;
  virtual Status focus(const std::string& label) = 0;
  // Brings the window to the user at a request from outside the application
  // (another start of it): shown, restored from the taskbar, raised, focused.
  virtual Status raise_window(const std::string& label) = 0;
  virtual Status maximize(const std::string& label) = 0;
  virtual Status unmaximize(const std::string& label) = 0;
  virtual Status set_title(const std::string& label, const std::string& title) = 0;
  virtual Status set_position(const std::string& label, PhysicalPosition position) = 0;
  virtual Status set_outer_size(const std::string& label, PhysicalSize size) = 0;
  virtual Status set_ignore_cursor_events(const std::string& label, bool ignore) = 0;
  virtual Result<PhysicalPosition> outer_position(const std::string& label) = 0;
  virtual Result<PhysicalPosition> inner_position(const std::string& label) = 0;
  virtual Result<PhysicalSize> outer_size(const std::string& label) = 0;
  virtual Result<PhysicalSize> inner_size(const std::string& label) = 0;
  virtual Result<bool> is_visible(const std::string& label) = 0;
  virtual Result<bool> is_maximized(const std::string& label) = 0;
  virtual Result<double> scale_factor(const std::string& label) = 0;

  // Screen.
  virtual std::optional<CursorPosition> cursor_position() = 0;
  // Whether the left mouse button is held down now (false when unknown).
  virtual bool left_button_down() = 0;
  virtual std::vector<Monitor> monitors() = 0;

  // Events to pages, delivered in emission order. `emit` reaches every window,
  // `emit_to` the one window with that label (none: nothing happens).
  virtual Status emit(const std::string& event, const nlohmann::json& payload) = 0;
  virtual Status emit_to(const std::string& label, const std::string& event,
                         const nlohmann::json& payload) = 0;
  // Bytes of the event `event` for the window `label` (none: for every
  // window) that its page has not taken yet. Producers that can wait
  // (terminal output) hold back while it is large, so a flood cannot outgrow
  // memory; each event counts alone, so one flood holds back no other.
  virtual size_t pending_event_bytes(const std::optional<std::string>& label, const std::string& event) {
    (void)label;
    (void)event;
    return 0;
  }

  // Dialogs, modal to the window `parent` (none when it does not exist);
  // `done` runs once on the main thread: true for OK/yes, the chosen paths
  // (empty when cancelled).
  virtual void message_dialog(const std::string& parent, MessageDialogOptions options,
                              std::function<void(bool)> done) = 0;
  virtual void file_dialog(const std::string& parent, FileDialogOptions options,
                           std::function<void(std::vector<std::string>)> done) = 0;

  // Starts this executable again with the same arguments, then exits.
  virtual void relaunch() = 0;

  // Folders.
  virtual Result<std::filesystem::path> app_data_dir() = 0;

  // Puts `text` on the system clipboard as plain text, replacing its content;
  // the text stays there after the application quits. The error says why the
  // clipboard could not be reached.
  virtual Status write_clipboard(const std::string& text) = 0;
};

// Window label of the error texts of window operations.
inline std::string no_window_error(const std::string& label) {
  return "window not found: " + label;
}

// The answer to a call of a command nobody serves.
inline std::string command_not_found_error(const std::string& command) {
  return "Command " + command + " not found";
}

}  // namespace quillpane::shell
