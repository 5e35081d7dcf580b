#pragma once
// Where the application keeps its database and attachment files.
#include <filesystem>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::storage {

// The application-data folder as the shell reports it; not created here.
Result<std::filesystem::path> resolve_data_dir(shell::Shell& app);

}  // namespace quillpane::storage
