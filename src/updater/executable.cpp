/*
 * Resolves the link on the first call and hands out the same stored path afterwards, so a failed
 * first read stays an empty path.
 */
#include "updater/executable.hpp"

#include <system_error>

namespace quillpane::updater {

const std::filesystem::path& installed_executable() {
  static const std::filesystem::path path = [] {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
  }();
  return path;
}

}  // namespace quillpane::updater
