#pragma once
// Clean-up after a window is destroyed, whatever destroyed it: its tabs are
// released, the other windows told, its temporary projects deleted, its saved
// session forgotten (unless quitting) and its terminal sessions ended.
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace quillpane::windows {

// The window-event handler: acts on the destroyed event only.
void on_window_event(shell::Shell& shell, const shell::WindowEvent& event);

// Runs on the main thread; starts the two clean-up tasks and returns at once.
void on_window_destroyed(shell::Shell& shell, const std::string& label);

// Deletes the released keys that are temporary projects; announces
// "projects-changed" {source: label} when it tried to delete any.
void delete_temporary_projects(shell::Shell& shell, const std::string& label,
                               const std::vector<std::string>& released_keys);

// Ends, one after the other, the terminal sessions the window owned.
void kill_window_sessions(const std::string& label);

}  // namespace quillpane::windows
