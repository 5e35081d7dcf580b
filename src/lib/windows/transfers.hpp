#pragma once
// Moving a tab from one open window to another while its shells keep
// running (one pane: pane_transfer.hpp).
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

struct TabTransfer {
  std::string project_id;
  std::optional<std::string> worktree_id;
  std::optional<std::string> source_window;  // none: the tab key's registry owner
  std::string target_window;
  // None: the source's sessions whose id begins with the tab key.
  std::optional<std::vector<std::string>> session_ids;
};

// Claims the tab for the target, hands it the sessions, sends "tab-receive"
// to the target and "tab-close" to the source, then focuses the target.
Status transfer_tab_to_window(shell::Shell& shell, const TabTransfer& transfer);

}  // namespace quillpane::windows
