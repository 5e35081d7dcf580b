#pragma once
// The drag ghost: a small borderless window that floats above everything,
// lets the mouse through and shows the dragged tab.
#include <string>

#include "base/result.hpp"
#include "lib/windows/window_urls.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

// The page draws the tab this far inside the window on every side (logical
// pixels): room for its shadow where the window can be transparent.
inline constexpr int kGhostMargin = 16;

struct GhostWindowRequest {
  GhostPage page;
  double width = 0;  // logical
  double height = 0;
  double x = 0;  // physical screen pixels
  double y = 0;
};

// Returns the ghost window's label.
Result<std::string> create_ghost_window(shell::Shell& shell, const GhostWindowRequest& request);

// Stops the label's cursor follow and destroys the window (of any kind), if
// open; the destroy runs on the main loop's next turn.
Status destroy_ghost_window(shell::Shell& shell, const std::string& label);

}  // namespace quillpane::windows
