#pragma once
// Walking a folder tree to a fixed depth and detecting every folder in it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpane::scanner {

// Folder names a scan neither lists nor enters (exact, case-sensitive).
inline constexpr std::array<std::string_view, 17> SKIPPED_DIRS = {
    "node_modules", ".git",   "dist",   "Pods",       "build",      ".next",
    ".venv",        ".nuxt",  "target", "vendor",     ".turbo",     ".build",
    ".output",      ".gradle", ".terraform", ".dart_tool", "__pycache__",
};

struct ScannedEntry {
  std::string path;  // the root as given; below it, the parent's path and the name
  std::string name;  // the last component; "" when there is none
  std::optional<std::string> project_type;
  std::optional<std::string> marker_file;
  std::vector<ScannedEntry> children;  // sorted by raw name, byte by byte
  bool has_project_descendants = false;
};

void to_json(nlohmann::ordered_json& j, const ScannedEntry& entry);

// Detects `path` and, while depth < max_depth, scans its sub-folders (not
// links, not SKIPPED_DIRS) at depth + 1. Never fails: unreadable folders have
// no children; names that are not UTF-8 are shown with replacement characters.
ScannedEntry scan_recursive(const std::string& path, uint32_t depth, uint32_t max_depth);

}  // namespace quillpane::scanner
