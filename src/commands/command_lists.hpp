#pragma once
// The commands of each subsystem, gathered into the one table.
#include "lib/command.hpp"

namespace quillpane::commands {

dispatcher::CommandList store_commands();    // projects, groups, notes, settings, workspaces, themes, window sessions
dispatcher::CommandList pty_commands();      // terminal sessions and shell detection
dispatcher::CommandList window_commands();   // registry, windows, transfers, cursor follow, running in a pane
dispatcher::CommandList git_commands();      // worktrees, branches, merge, worktree records, watching
dispatcher::CommandList utility_commands();  // diffs, scans, hints, editors, files, clipboard
dispatcher::CommandList updater_commands();  // update check, download and install; the maker's service address

}  // namespace quillpane::commands
