#pragma once
// Closing, focusing and addressing open windows, and finding the window
// under a screen point.
#include <optional>
#include <string>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

// Destroys the calling window, except the main window while it is the only
// window. The destroy runs on the main loop's next turn, after the answer.
Status close_window(shell::Shell& shell, const std::string& caller);

// An unknown label is not an error.
Status focus_window(shell::Shell& shell, const std::string& label);

// Sends "tab-activate" {tabId} to the window, then focuses it.
Status navigate_to_tab(shell::Shell& shell, const std::string& label, const std::string& tab_id);

// The first visible window other than `exclude` whose outer rectangle holds
// the point (physical pixels, edges included); none when no window does.
Result<std::optional<std::string>> window_at_position(shell::Shell& shell, double x, double y,
                                                      const std::string& exclude);

}  // namespace quillpane::windows
