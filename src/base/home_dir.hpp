#pragma once
#include <filesystem>

#include "base/result.hpp"

namespace quillpane {

// The user's home folder: $HOME when it is absolute, else the password entry's.
Result<std::filesystem::path> home_dir();

}  // namespace quillpane
