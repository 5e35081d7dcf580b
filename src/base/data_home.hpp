#pragma once
// Where the application keeps its data, found without the window system: the
// start-up needs it before the shell exists (one instance per data folder).
#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace quillpane {

// The application-data folder of `identifier`: under $XDG_DATA_HOME when it is
// absolute, else under ~/.local/share. Not created here.
Result<std::filesystem::path> app_data_dir_for(const std::string& identifier);

}  // namespace quillpane
