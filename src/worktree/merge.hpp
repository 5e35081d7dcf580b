#pragma once
// Merging a worktree's branch into another branch in the repository's main
// worktree, and asking whether a branch is merged into the default branch.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::worktree {

struct MergeResult {
  bool success = false;
  std::string message;
  bool has_conflicts = false;
  std::vector<std::string> conflict_files;
};

void to_json(nlohmann::ordered_json& j, const MergeResult& result);

Result<MergeResult> merge_into_branch(const std::string& root_path, const std::string& source_branch,
                                      const std::string& target_branch);

Result<bool> is_branch_merged(const std::string& root_path, const std::string& branch_name);

// Whether `branch` is one of the lines of `git branch --merged` output, each
// line trimmed and stripped of a leading "* " or "+ " marker.
bool merged_list_contains(std::string_view output, std::string_view branch);

}  // namespace quillpane::worktree
