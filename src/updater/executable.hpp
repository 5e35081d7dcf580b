#pragma once
// Where the running program was installed from, read once at start-up: after
// an update replaces the file, /proc/self/exe names a deleted one.
#include <filesystem>

namespace quillpane::updater {

// Empty when the system does not tell.
const std::filesystem::path& installed_executable();

}  // namespace quillpane::updater
