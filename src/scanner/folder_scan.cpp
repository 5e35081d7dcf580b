#include "scanner/folder_scan.hpp"

#include <algorithm>

#include "base/text/path_text.hpp"
#include "base/text/utf8.hpp"
#include "scanner/project_detection.hpp"

namespace quillpane::scanner {

void to_json(nlohmann::ordered_json& j, const ScannedEntry& entry) {
  // Built member by member: an initializer list would copy every child's
  // finished subtree once per level above it.
  j = nlohmann::ordered_json::object();
  j["path"] = entry.path;
  j["name"] = entry.name;
  j["projectType"] = entry.project_type ? nlohmann::ordered_json(*entry.project_type) : nullptr;
  j["markerFile"] = entry.marker_file ? nlohmann::ordered_json(*entry.marker_file) : nullptr;
  auto& children = j["children"] = nlohmann::ordered_json::array();
  children.get_ref<nlohmann::ordered_json::array_t&>().reserve(entry.children.size());
  for (const auto& child : entry.children) children.emplace_back(child);
  j["hasProjectDescendants"] = entry.has_project_descendants;
}

namespace {

// Folders this deep open their sub-folders by path instead of through their
// own descriptor, so a very deep scan cannot run out of descriptors.
constexpr uint32_t kDescriptorDepth = 64;

bool skipped(std::string_view name) {
  return std::find(SKIPPED_DIRS.begin(), SKIPPED_DIRS.end(), name) != SKIPPED_DIRS.end();
}

enum class Root { No, Yes };

// `open_name` is `path`, or its last component inside the open folder
// `parent_fd`. Only the root may be a link; below it links are neither listed
// nor entered.
ScannedEntry scan(int parent_fd, const std::string& open_name, const std::string& path, Root root,
                  uint32_t depth, uint32_t max_depth) {
  ScannedEntry entry;
  entry.path = text::to_valid_utf8(path);
  entry.name = text::to_valid_utf8(text::last_component(path).value_or(""));

  // One listing serves the detection and the children.
  auto listing = list_folder_at(parent_fd, open_name, /*no_follow=*/root == Root::No);
  if (auto detected = detect_project(path, listing)) {
    entry.project_type = std::string(detected->project_type);
    entry.marker_file = std::string(detected->marker_file);
  }

  if (depth < max_depth && listing) {
    std::vector<std::string> names;
    for (auto& listed : listing->entries)
      if (listed.is_folder && !skipped(listed.name)) names.push_back(std::move(listed.name));
    std::sort(names.begin(), names.end());  // byte order: "B" < "a" < "b"
    const bool by_descriptor = depth < kDescriptorDepth;
    if (!by_descriptor) listing.reset();
    entry.children.reserve(names.size());
    for (const auto& name : names) {
      const std::string child_path = text::join_path(path, name);
      entry.children.push_back(by_descriptor
                                   ? scan(listing->fd.get(), name, child_path, Root::No, depth + 1, max_depth)
                                   : scan(AT_FDCWD, child_path, child_path, Root::No, depth + 1, max_depth));
    }
  }

  for (const auto& child : entry.children)
    if (child.project_type || child.has_project_descendants) entry.has_project_descendants = true;
  // A plain repository that holds projects is a container, not a project.
  if (entry.project_type == "generic" && entry.has_project_descendants) {
    entry.project_type.reset();
    entry.marker_file.reset();
  }
  return entry;
}

}  // namespace

ScannedEntry scan_recursive(const std::string& path, uint32_t depth, uint32_t max_depth) {
  return scan(AT_FDCWD, path, path, Root::Yes, depth, max_depth);
}

}  // namespace quillpane::scanner
