#pragma once
// Deciding a folder's project type from the marker files it holds.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>

#include "base/unique_fd.hpp"

namespace quillpane::scanner {

struct ProjectMarker {
  std::string_view marker_file;
  std::string_view project_type;
};

// In priority order: the first marker present wins.
inline constexpr std::array<ProjectMarker, 18> PROJECT_MARKERS = {{
    {"package.json", "node"},
    {"Cargo.toml", "rust"},
    {"go.mod", "go"},
    {"pyproject.toml", "python"},
    {"Gemfile", "ruby"},
    {"composer.json", "php"},
    {"build.gradle", "java"},
    {"build.gradle.kts", "java"},
    {"pom.xml", "java"},
    {"Package.swift", "swift"},
    {"pubspec.yaml", "dart"},
    {"mix.exs", "elixir"},
    {"CMakeLists.txt", "cpp"},
    {"build.zig", "zig"},
    {"main.tf", "terraform"},
    {"Dockerfile", "docker"},
    {"deno.json", "deno"},
    {"deno.jsonc", "deno"},
}};

// The marker that decided and the project type (fixed strings).
struct Detection {
  std::string_view marker_file;
  std::string_view project_type;
  bool operator==(const Detection&) const = default;
};

// One entry of a folder listing: its raw name and whether it is a folder
// itself (not following links).
struct ListedEntry {
  std::string name;
  bool is_folder = false;
  bool needs_follow = false;  // a link, or of unknown type: look it up to know if it exists
};

// An open folder and its entries in the order the file system gives them
// (entries that cannot be read are left out).
struct FolderListing {
  UniqueFd fd;
  std::vector<ListedEntry> entries;
  bool complete = true;  // false when reading stopped on an error
};

// Opens and lists `name` inside the open folder `parent_fd` (AT_FDCWD: `name`
// is a path); with `no_follow` a link is not opened. None when it cannot be
// opened as a folder.
std::optional<FolderListing> list_folder_at(int parent_fd, const std::string& name, bool no_follow = false);
inline std::optional<FolderListing> list_folder(const std::string& folder) {
  return list_folder_at(AT_FDCWD, folder);
}

// The project type of `folder`, or none. Never fails: unreadable entries and
// folders are passed over.
std::optional<Detection> detect_project(const std::string& folder);

// The same from a listing of `folder` made before (none: not listable), so a
// scan lists each folder once.
std::optional<Detection> detect_project(const std::string& folder,
                                        const std::optional<FolderListing>& listing);

}  // namespace quillpane::scanner
