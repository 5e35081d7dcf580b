#pragma once
// Window labels: "main", "project-{id8}-{ms}", "group-{ms}", "notes-{ms}" and
// "ghost-{ms}". The prefix is the window's kind everywhere on the native side.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace quillpane::windows {

enum class WindowKind { Main, Project, Group, Notes, Ghost, Other };

WindowKind window_kind(std::string_view label);

// Main, project and group windows hold tabs: they have tab orders, are saved
// at quit and announce "tab-order-changed" when destroyed.
bool holds_tabs(std::string_view label);

// Milliseconds since the Unix epoch; 0 when the clock reads before it.
uint64_t unix_millis_now();

// At most `max_bytes` bytes of `text`, cut back to a whole UTF-8 character.
std::string_view utf8_prefix(std::string_view text, size_t max_bytes);

std::string project_window_label(std::string_view project_id, uint64_t stamp);
std::string group_window_label(uint64_t stamp);
std::string notes_window_label(uint64_t stamp);
std::string ghost_window_label(uint64_t stamp);

// A label for a new window from its creation time. Two windows made in the
// same millisecond would share a label, and the claims made for the second
// would land on the first: stamps handed out here only grow, and a label of
// an open window is skipped.
std::string new_window_label(shell::Shell& shell, const std::function<std::string(uint64_t)>& form);

}  // namespace quillpane::windows
