#pragma once
// Typing a command into a project's terminal pane and bringing the pane to
// the user, whichever window shows it; or, when the pane's session does not
// exist yet, asking the window that holds the project to open it and run the
// command itself.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

// The first piece of `command` split at Unicode White_Space; none when the
// command is empty or only white space.
std::optional<std::string_view> first_word(std::string_view command);

// Whether a first word names an AI agent tool (compared after full Unicode
// lower-casing).
bool is_agent_command(std::string_view word);

struct PaneCommand {
  std::string project_id;
  std::string pane_id;
  std::string command;
};

// Answers through `done` once finished; the pause between the command and its
// Return runs on a timer, holding no thread.
void run_in_pane(shell::Shell& shell, const PaneCommand& request, std::function<void(Status)> done,
                 std::chrono::milliseconds return_delay = std::chrono::milliseconds(500));

}  // namespace quillpane::windows
