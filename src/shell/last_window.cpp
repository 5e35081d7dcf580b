#include "shell/last_window.hpp"

namespace quillpane::shell {

void close_on_request(Shell& shell, const std::string& label, const WindowEventHandler& report) {
  if (report) report(WindowEvent{label, WindowEventKind::CloseRequested});
  if (!shell.window_exists(label)) return;  // the application closed it already
  // Exiting destroys every window; once exit was asked, the window goes alone.
  if (shell.window_labels().size() == 1) shell.request_exit(0);
  if (shell.window_exists(label)) (void)shell.destroy_window(label);
}

}  // namespace quillpane::shell
