#pragma once
// What the display tells about the screen: its monitors and the pointer, in
// physical pixels. Main thread only.
#include <optional>
#include <vector>

#include "shell/shell.hpp"

namespace quillpane::shell::gtk {

std::vector<Monitor> monitors();
// None when the display has no pointer.
std::optional<CursorPosition> cursor_position();
// Whether the left mouse button is held down now (false when unknown).
bool left_button_down();

}  // namespace quillpane::shell::gtk
