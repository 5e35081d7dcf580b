#pragma once
// The dialog that tells a desktop user why the application could not start.
// Main thread only; works before and after the shell has started GTK.
#include <string>

namespace quillpane::shell {

// Shows `message` in an error dialog titled `title` and returns once the user
// closed it; returns at once when no display can be opened.
void show_fatal_dialog(const std::string& title, const std::string& message);

}  // namespace quillpane::shell
