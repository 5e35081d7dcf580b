/*
 * Puts fixed tool folders ahead of PATH, so a tool found there wins over an inherited one of the
 * same name.
 */
#include "base/expanded_path.hpp"

#include <cstdlib>

#include "base/text/utf8_validator.hpp"

namespace quillpane {

std::string expanded_path() {
  std::string path = "/usr/local/bin:/opt/homebrew/bin:/opt/homebrew/sbin:";
  if (const char* inherited = std::getenv("PATH")) {
    std::string value(inherited);
    // The prefix already ends in a colon, so PATH is appended as it stands.
    if (text::is_valid_utf8(value)) path += value;
  }
  return path;
}

}  // namespace quillpane
