#pragma once
// Showing a folder in the desktop's file manager: the FileManager1 ShowItems
// call on the session bus where a file manager offers it, else the folder
// handed to xdg-open. Blocks for the bus round trip: run it off the main thread.
#include <string>

#include "base/result.hpp"

namespace quillpane::commands {

// The path must be an absolute path of an existing folder (links followed),
// else "Failed to reveal in file manager: not a folder: {path}". Other errors:
// "Failed to reveal in file manager: {cause}" when xdg-open cannot start.
Status reveal_in_file_manager(const std::string& path);

}  // namespace quillpane::commands
