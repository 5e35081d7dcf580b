#pragma once
// Which program a new terminal runs, where it starts and what environment it sees.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quillpane::pty {

// The `shell` argument when present and not empty; else the SHELL variable
// (`env_shell`, an empty value included); else "/bin/bash".
std::string choose_shell(const std::optional<std::string>& requested, const std::optional<std::string>& env_shell);

// The SHELL variable of the application when set and valid UTF-8.
std::optional<std::string> env_shell();

// An absolute path must exist ("Shell does not exist: {}"); any other name is
// looked up with `which` on the application's search path ("Could not find shell: {}").
Result<std::string> resolve_shell(const std::string& chosen);

// True for the variables of our own application shell, which a terminal must
// not inherit: those of the QUILLPANE_ prefix and WebKit's inspector server.
bool is_own_shell_variable(std::string_view name);

// The application's environment ("NAME=value" entries, byte for byte) with
// TERM, COLORTERM and SHELL set and our own shell's variables left out.
std::vector<std::string> shell_environment(const std::string& shell_path);

// `cwd` when it names an existing folder; else HOME when set and valid UTF-8,
// else the account's home folder, else "/".
std::string start_directory(const std::string& cwd);

}  // namespace quillpane::pty
