#pragma once
// Reopening the windows saved at the last quit: the main window takes back
// its place, size and maximized state; each saved project or group window is
// built again under its label with those of its tabs that still exist.
#include <cstdint>
#include <optional>
#include <vector>

#include "shell/shell.hpp"

namespace quillpane::windows {

// The saved outer position when the window's centre lies on a monitor, else
// the first monitor's corner plus (100, 100); (100, 100) without monitors.
shell::PhysicalPosition validated_position(int32_t x, int32_t y, uint32_t width, uint32_t height,
                                           const std::vector<shell::Monitor>& monitors);

// Setup step: never fails as a whole; a window that cannot be built is logged.
void restore_window_sessions(shell::Shell& shell);

}  // namespace quillpane::windows
