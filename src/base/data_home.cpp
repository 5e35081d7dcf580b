/*
 * Builds the data folder's path from the environment, or from the home folder when that gives no
 * absolute path.
 */
#include "base/data_home.hpp"

#include <cstdlib>

#include "base/home_dir.hpp"

namespace quillpane {

Result<std::filesystem::path> app_data_dir_for(const std::string& identifier) {
  // An empty value fails the slash test just as a relative one does.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/')
    return std::filesystem::path(data_home) / identifier;
  auto home = TRY(home_dir());
  return home / ".local" / "share" / identifier;
}

}  // namespace quillpane
