#pragma once
// The update archive: a tar.gz whose file `quillpane` is the whole
// application (its assets are compiled in).
#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace quillpane::updater {

inline constexpr std::string_view kExecutableName = "quillpane";

// Writes the archive's `quillpane` to `out_fd`; other entries are skipped and
// nothing else is written anywhere. Errors: "The update archive could not be
// read: {reason}", "The update archive holds no quillpane",
// "Could not write the update: {reason}".
Status extract_executable(const std::filesystem::path& archive, int out_fd);

}  // namespace quillpane::updater
