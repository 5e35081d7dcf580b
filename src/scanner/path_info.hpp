#pragma once
// What a path is: present or not, folder or not, and a folder's project type.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quillpane::scanner {

struct PathInfo {
  bool exists = false;
  bool is_directory = false;
  std::optional<std::string> project_type;
  std::optional<std::string> marker_file;
};

void to_json(nlohmann::ordered_json& j, const PathInfo& info);

// Follows links, so a dangling link does not exist. Never fails.
PathInfo check_path(const std::string& path);

}  // namespace quillpane::scanner
