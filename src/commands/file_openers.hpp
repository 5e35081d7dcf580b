#pragma once
// Starting an editor on a path, or the desktop's default application for a
// file. The programs are started and left running; their exit is never read.
#include <string>

#include "base/result.hpp"

namespace quillpane::commands {

// Unless `confirmed`, the editor must be one that detection reports (with
// the search path `search_path`), else the error is "CONFIRM_UNKNOWN_EDITOR"
// and the front end asks the user before calling again with `confirmed`.
Status open_in_editor(const std::string& editor_binary, const std::string& path, bool confirmed,
                      const std::string& search_path);

// Hands an absolute path to xdg-open (not waited for; its exit is not
// checked). A relative path gives "Failed to open file: path must be
// absolute: {path}".
Status open_file_in_default_app(const std::string& path);

}  // namespace quillpane::commands
