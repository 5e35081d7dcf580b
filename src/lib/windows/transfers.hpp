#pragma once
// Moving a tab or one terminal pane from one open window to another while
// their shells keep running.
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

struct PaneTransfer {
  std::string source_project_id;
  std::string pane_id;
  std::string old_session_id;
  std::string new_session_id;
  std::string source_window;
  std::string target_window;
  std::string pane_data;  // the pane as JSON text, passed on unread
};

// Renames the session, makes the target its owner, sends "pane-receive" to
// the target and "pane-remove" to the source.
Status transfer_pane_to_window(shell::Shell& shell, const PaneTransfer& transfer);

}  // namespace quillpane::windows
