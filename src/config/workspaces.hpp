#pragma once
// The front end's open tabs (workspaces) and the active one, kept as one
// document in the only row of table `workspaces`.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::config::workspaces {

struct WorkspaceRef {
  std::string id;
  std::string project_id;
  std::optional<std::string> worktree_id;
  std::optional<std::string> worktree_path;
  bool is_active = false;
  bool operator==(const WorkspaceRef&) const = default;
};

struct WorkspaceData {
  std::vector<WorkspaceRef> workspaces;
  std::optional<std::string> active_workspace_id;
  bool operator==(const WorkspaceData&) const = default;
};

// worktreeId and worktreePath only when present; activeWorkspaceId always,
// null when absent.
void to_json(nlohmann::ordered_json& out, const WorkspaceRef& ref);
void to_json(nlohmann::ordered_json& out, const WorkspaceData& data);

// One unreadable entry makes the whole document unreadable.
Result<WorkspaceData> workspaces_from_json(const nlohmann::json& value);
// As workspaces_from_json; a defined key given twice in one object is
// unreadable too.
Result<WorkspaceData> workspaces_from_text(std::string_view text);

// Never fails: a missing or unusable row gives the empty document.
WorkspaceData get();
Status save(const WorkspaceData& data);

}  // namespace quillpane::config::workspaces
