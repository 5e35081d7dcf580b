#pragma once
// Runs the system's `which` to look a program up on a search path.
#include <optional>
#include <string>

namespace quillpane::pty {

// Runs `which name` and waits for it. Without `search_path` it runs in the
// application's own environment; with one, PATH is set to it (and `which` itself
// is looked up there). The standard output, invalid UTF-8 replaced, when
// `which` could be started and exited with status 0; none otherwise.
std::optional<std::string> run_which(const std::string& name,
                                     const std::optional<std::string>& search_path = std::nullopt);

}  // namespace quillpane::pty
