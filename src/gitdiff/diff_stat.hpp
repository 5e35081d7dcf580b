#pragma once
// The summary of a repository's uncommitted changes: which files changed, by
// how many lines, and how. Git failures leave parts empty; nothing here fails.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpane::gitdiff {

struct GitFileStat {
  std::string path;  // relative to the work tree's top folder
  int64_t insertions = 0;
  int64_t deletions = 0;
  std::string status;  // "modified", "added", "deleted", "renamed", "untracked" or "binary"

  bool operator==(const GitFileStat&) const = default;
};

struct GitDiffStat {
  bool is_git_repo = false;
  std::string branch;
  uint64_t files_changed = 0;
  int64_t insertions = 0;
  int64_t deletions = 0;
  std::vector<GitFileStat> files;
};

void to_json(nlohmann::ordered_json& j, const GitFileStat& stat);
void to_json(nlohmann::ordered_json& j, const GitDiffStat& stat);

// A numstat count: an optional sign and decimal digits as a signed 64-bit
// number; anything else (empty, a lone sign, other characters, overflow) is 0.
int64_t parse_count(std::string_view field);

// The status text of a two-letter status code (blanks around it ignored).
std::string status_text(std::string_view code);

// Runs git (at most five times, one after another) in the work tree that
// holds `root_path`, with PATH = `search_path`, and merges the outputs.
GitDiffStat compute_diff_stat(const std::string& root_path, const std::string& search_path);

}  // namespace quillpane::gitdiff
