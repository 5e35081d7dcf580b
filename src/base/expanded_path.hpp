#pragma once
// The search path for the command-line tools we run (git, which, editors):
// folders of separately installed tools in front of the inherited PATH.
#include <string>

namespace quillpane {

// "/usr/local/bin:/opt/homebrew/bin:/opt/homebrew/sbin:" followed by PATH (read
// anew on each call; nothing when PATH is unset or not valid UTF-8).
std::string expanded_path();

}  // namespace quillpane
