#pragma once
// Worktree records: how the user works with each worktree (its project, tab
// layout, star and place in the list), one row of table `worktrees` each.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/args.hpp"
#include "base/result.hpp"

namespace quillpane::worktree {

struct WorktreeConfig {
  std::string id;
  std::string project_id;
  std::string branch_name;
  std::string path;
  nlohmann::json layout;  // the tab's pane layout, passed through; null: none
  bool starred = false;
  int32_t sort_order = 0;
  std::string created_at;
  std::string updated_at;

  bool operator==(const WorktreeConfig&) const = default;
};

void to_json(nlohmann::ordered_json& j, const WorktreeConfig& config);

// Reads a record from the page's JSON: unknown keys are ignored, `layout`,
// `starred` and `sortOrder` may be absent; the error is the reason text.
Result<WorktreeConfig> worktree_config_from_json(const nlohmann::json& value);
Result<std::vector<WorktreeConfig>> worktree_configs_from_json(const nlohmann::json& value);

Result<std::vector<WorktreeConfig>> db_list(const std::string& project_id);
Result<std::optional<WorktreeConfig>> db_get(const std::string& id);
Status db_save(const WorktreeConfig& config);
Status db_delete(const std::string& id);
Status db_save_order(const std::vector<WorktreeConfig>& worktrees);

}  // namespace quillpane::worktree

namespace quillpane::args {

template <>
struct Kind<worktree::WorktreeConfig> {
  static Result<worktree::WorktreeConfig> read(const nlohmann::json& v) {
    return worktree::worktree_config_from_json(v);
  }
};

template <>
struct Kind<std::vector<worktree::WorktreeConfig>> {
  static Result<std::vector<worktree::WorktreeConfig>> read(const nlohmann::json& v) {
    return worktree::worktree_configs_from_json(v);
  }
};

}  // namespace quillpane::args
