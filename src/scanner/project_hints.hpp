#pragma once
// Hints for preparing a project's terminal panes: runnable scripts or entry
// files, the package manager and the manifest they came from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpane::scanner {

struct ProjectHints {
  std::vector<std::string> scripts;
  std::optional<std::string> package_manager;
  std::optional<std::string> marker_file;

  bool operator==(const ProjectHints&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ProjectHints& hints);

// The hints of `folder` read as a project of `project_type` (compared
// exactly; unknown types give empty hints). Never fails: missing, unreadable
// or malformed manifests give no scripts.
ProjectHints collect_hints(const std::string& folder, std::string_view project_type);

// A deno manifest without its line comments: in each line the text from the
// first "//" on is dropped when an even number of double quotes stands before
// it. Block comments and later "//" stay.
std::string strip_deno_line_comments(std::string_view text);

}  // namespace quillpane::scanner
