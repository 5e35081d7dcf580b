#pragma once
// Opening project, group and notes windows. A new window's tabs are claimed
// and its terminal sessions handed to it before it is built, so its page
// finds them already its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

struct ProjectWindowRequest {
  std::string project_id;
  std::string project_name;
  std::optional<std::string> worktree_id;
  std::optional<double> x;  // physical screen pixels; with y, the window starts hidden there
  std::optional<double> y;
  std::optional<std::vector<std::string>> session_ids;
  std::optional<bool> is_temporary;
};

// Returns the new window's label.
Result<std::string> create_project_window(shell::Shell& shell, const ProjectWindowRequest& request);

// Fails with "No project IDs provided" for an empty list; the label is not returned.
Status create_group_window(shell::Shell& shell, const std::vector<std::string>& project_ids,
                           const std::string& group_name,
                           const std::optional<std::vector<std::string>>& session_ids);

// Returns the new window's label.
Result<std::string> create_notes_window(shell::Shell& shell, const std::optional<std::string>& project_id);

// Truncated toward zero to a signed 32-bit integer; out-of-range values
// saturate, NaN gives 0.
int32_t to_i32_saturating(double value);

}  // namespace quillpane::windows
