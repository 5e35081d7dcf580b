#pragma once
// Quitting: the flag that tells the window clean-up that the application is
// going away, and the snapshot of the open windows that the next start
// restores.
#include <atomic>
#include <optional>
#include <string>

#include "config/sessions.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

// False until exit is requested; never reset. Release on write, acquire on read.
extern std::atomic<bool> APP_QUITTING;

// The exit callback: sets APP_QUITTING, then saves every window's session.
// Runs before any window is destroyed; the exit goes on.
void on_exit_requested(shell::Shell& shell);

// Replaces all saved window sessions with the open windows' snapshots.
void save_all_window_sessions(shell::Shell& shell);

// The main window (type "main", always), a project ("dedicated") or group
// ("group") window with a non-empty registry tab order; none for others.
std::optional<config::sessions::WindowSession> snapshot_window_session(shell::Shell& shell,
                                                                       const std::string& label);

}  // namespace quillpane::windows
