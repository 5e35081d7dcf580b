/*
 * Answers what a path is with one stat that follows links, asks the project detection about
 * folders only, and writes the result as JSON in which absent values are null.
 */
#include "scanner/path_info.hpp"

#include <sys/stat.h>

#include "scanner/project_detection.hpp"

namespace quillpane::scanner {

void to_json(nlohmann::ordered_json& j, const PathInfo& info) {
  j = nlohmann::ordered_json{
      {"exists", info.exists},
      {"isDirectory", info.is_directory},
      {"projectType", info.project_type ? nlohmann::ordered_json(*info.project_type) : nullptr},
      {"markerFile", info.marker_file ? nlohmann::ordered_json(*info.marker_file) : nullptr},
  };
}

PathInfo check_path(const std::string& path) {
  PathInfo info;
  struct stat st {};
  // A NUL would cut the path short and name another file.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return info;
  info.exists = true;
  info.is_directory = S_ISDIR(st.st_mode);
  // Files skip detection, so both optionals stay empty for them, as they do for a folder without
  // any marker.
  if (info.is_directory) {
    if (auto detected = detect_project(path)) {
      // Detection only holds views; PathInfo keeps its own copies.
      info.project_type = std::string(detected->project_type);
      info.marker_file = std::string(detected->marker_file);
    }
  }
  return info;
}

}  // namespace quillpane::scanner
