#pragma once
// The user closing a window through its frame, the same in every shell: the
// application hears the request first (and may close the window itself);
// closing the last window ends the application, whose exit handler still sees
// that window; any other window just goes. Runs on the main thread.
#include <string>

#include "shell/shell.hpp"

namespace quillpane::shell {

// `report` is the shell's window event handler (may be empty).
void close_on_request(Shell& shell, const std::string& label, const WindowEventHandler& report);

}  // namespace quillpane::shell
