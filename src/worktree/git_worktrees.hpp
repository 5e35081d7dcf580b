#pragma once
// Git worktree and branch operations: each call asks git afresh and keeps
// nothing between calls.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::worktree {

struct GitWorktreeInfo {
  std::string branch_name;
  std::string path;
  std::string head;
  bool is_bare = false;
  bool is_detached = false;
  bool is_rebasing = false;

  bool operator==(const GitWorktreeInfo&) const = default;
};

void to_json(nlohmann::ordered_json& j, const GitWorktreeInfo& info);

// Every entry of `git worktree list --porcelain -z` (NUL after each field, an
// empty field after each entry: a path with a line break stays one path), the
// main worktree included, with is_rebasing left false.
std::vector<GitWorktreeInfo> parse_worktree_porcelain(std::string_view output);

// The branch name without white space and "/" at both ends; none when nothing
// is left.
std::optional<std::string> clean_branch_name(std::string_view name);

// The folder a new worktree of `branch` gets beside the repository at
// `root_path`: {parent}/.worktrees/{branch with "/" as "-"}.
Result<std::string> worktree_path_for(std::string_view root_path, std::string_view clean_branch);

Result<std::vector<GitWorktreeInfo>> list_worktrees(const std::string& root_path);
Result<GitWorktreeInfo> add_worktree(const std::string& root_path, const std::string& branch_name,
                                     const std::optional<std::string>& start_point);
Status remove_worktree(const std::string& root_path, const std::string& worktree_path);
Result<std::vector<std::string>> check_status(const std::string& worktree_path);
Result<std::vector<std::string>> list_branches(const std::string& root_path);
Status delete_branch(const std::string& root_path, const std::string& branch_name);
Status rename_branch(const std::string& worktree_path, const std::string& new_branch_name);
Result<std::string> get_current_branch(const std::string& path);
bool is_worktree_rebasing(const std::string& worktree_path);

}  // namespace quillpane::worktree
