#pragma once
// Creating a folder for a new project, asking first when it lies outside the
// user's home folder.
#include <optional>
#include <string>

#include "base/result.hpp"

namespace quillpane::commands {

// The checks before creating: "Path must be absolute"; then, unless
// `confirmed` or the home folder is unknown, "CONFIRM_OUTSIDE_HOME" for a path
// outside `home` (whole components, as written).
Status check_directory_request(const std::string& path, bool confirmed,
                               const std::optional<std::string>& home);

// Creates the folder and its missing parents; an existing folder is no error.
// The error is the system's text.
Status create_directories(const std::string& path);

}  // namespace quillpane::commands
