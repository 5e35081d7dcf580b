#pragma once
// The application's automation mode: a WebDriver session may drive its
// windows. The driver learns the application's name and version, gets the
// main window's view as its first, reaches every other window as a handle
// (their views are built controlled by automation) and closes windows through
// their views. Main thread only.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitAutomationSession WebKitAutomationSession;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

class Automation {
 public:
  // Allows automation on `context` (which outlives this); before any view.
  // `version` is "major.minor.patch".
  Automation(WebKitWebContext* context, std::string app_name, std::string app_version);
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // The view a new session drives: the main window's (none: no window yet).
  void set_driven_view(WebKitWebView* view) { driven_view_ = view; }
  // Lets the driver close `window` through its `view`.
  static void follow_close(WebKitWebView* view, GtkWidget* window);

 private:
  static void started(WebKitWebContext* context, WebKitAutomationSession* session, void* data);
  static WebKitWebView* view_for_session(WebKitAutomationSession* session, void* data);
  void forget_session();

  WebKitWebContext* context_;
  // The running session, followed weakly: it ends when the driver leaves.
  WebKitAutomationSession* session_ = nullptr;
  std::string app_name_;
  std::string app_version_;
  WebKitWebView* driven_view_ = nullptr;
};

}  // namespace quillpane::shell::gtk
