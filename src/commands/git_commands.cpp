/*
 * Turns front-end calls about git worktrees, branches, stored worktree records and folder watches
 * into calls of the worktree module. Each handler reads its arguments by key, answers with the
 * reader's error and stops if one is missing or of the wrong kind, and otherwise passes the
 * request on and answers with the outcome. The handlers keep no state of their own; the table at
 * the end ties each command name to its handler and to the way it is run.
 */
#include <optional>
#include <string>
#include <vector>

#include "commands/command_lists.hpp"
#include "worktree/git_worktrees.hpp"
#include "worktree/merge.hpp"
#include "worktree/records.hpp"
#include "worktree/watcher.hpp"

namespace quillpane::commands {

namespace {

using dispatcher::reply;
using dispatcher::reply_error;

// Shared by watch and unwatch: on one queue, an unwatch called after a watch of the same root
// cannot overtake it.
constexpr const char* kWatchQueue = "worktree-watch";

// Worktree and branch operations.

void git_worktree_list(App&, shell::Invocation& call) {
  // The reader is given the command name because its error texts quote it, as in "invalid args
  // `rootPath` for command `git_worktree_list`".
  args::Reader in(call.command, call.args);
  auto root_path = in.required<std::string>("rootPath");
  if (!root_path) return reply_error(call, root_path.error());
  reply(call, worktree::list_worktrees(*root_path));
}

void git_worktree_add(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // Arguments are checked in the order listed and the first bad one is reported, so reordering
  // them changes the error the caller sees. The names bound below follow the same order.
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::string>("branchName"),
                      args::opt<std::string>("startPoint"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, branch_name, start_point] = *read;
  // A null startPoint is accepted and leaves start_point without a value.
  reply(call, worktree::add_worktree(root_path, branch_name, start_point));
}

void git_worktree_remove(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::string>("worktreePath"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, worktree_path] = *read;
  // Only the worktree goes; its branch stays and can be deleted with git_branch_delete afterwards.
  reply(call, worktree::remove_worktree(root_path, worktree_path));
}

void git_worktree_status(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto worktree_path = in.required<std::string>("worktreePath");
  if (!worktree_path) return reply_error(call, worktree_path.error());
  reply(call, worktree::check_status(*worktree_path));
}

void git_list_branches(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto root_path = in.required<std::string>("rootPath");
  if (!root_path) return reply_error(call, root_path.error());
  reply(call, worktree::list_branches(*root_path));
}

void git_branch_delete(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::string>("branchName"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, branch_name] = *read;
  // Git refuses to delete a branch that is checked out in a worktree, so the worktree has to be
  // removed first.
  reply(call, worktree::delete_branch(root_path, branch_name));
}

void git_worktree_rename(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("worktreePath"), args::req<std::string>("newBranchName"));
  if (!read) return reply_error(call, read.error());
  auto& [worktree_path, new_branch_name] = *read;
  // Renames the branch checked out at this path; the folder keeps its old name, so the path stays
  // valid for later calls.
  reply(call, worktree::rename_branch(worktree_path, new_branch_name));
}

void git_current_branch(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto path = in.required<std::string>("path");
  if (!path) return reply_error(call, path.error());
  reply(call, worktree::get_current_branch(*path));
}

// Merging.

void git_worktree_merge(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::string>("sourceBranch"),
                      args::req<std::string>("targetBranch"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, source_branch, target_branch] = *read;
  // A merge that is not carried out can still be a successful reply: equal source and target give
  // success false with a message inside the record, not an error.
  reply(call, worktree::merge_into_branch(root_path, source_branch, target_branch));
}

void git_is_branch_merged(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::string>("branchName"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, branch_name] = *read;
  reply(call, worktree::is_branch_merged(root_path, branch_name));
}

// Worktree records.

void list_worktrees(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto project_id = in.required<std::string>("projectId");
  if (!project_id) return reply_error(call, project_id.error());
  // Reads the stored records from the database, unlike git_worktree_list, which answers with the
  // worktrees of the repository itself.
  reply(call, worktree::db_list(*project_id));
}

void get_worktree(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("id");
  if (!id) return reply_error(call, id.error());
  // An unknown id is answered with null, not an error.
  reply(call, worktree::db_get(*id));
}

void save_worktree(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto config = in.required<worktree::WorktreeConfig>("config");
  if (!config) return reply_error(call, config.error());
  // The project named in the record must exist, or the database's foreign key rejects the save.
  reply(call, worktree::db_save(*config));
}

void delete_worktree(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("id");
  if (!id) return reply_error(call, id.error());
  reply(call, worktree::db_delete(*id));
}

void save_worktrees_order(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto worktrees = in.required<std::vector<worktree::WorktreeConfig>>("worktrees");
  if (!worktrees) return reply_error(call, worktrees.error());
  // The position in the list decides the stored order, not the sortOrder inside each record: an
  // entry sent second with sortOrder 5 ends up with 1.
  reply(call, worktree::db_save_order(*worktrees));
}

// Watching.

void watch_worktrees(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto root_path = in.required<std::string>("rootPath");
  if (!root_path) return reply_error(call, root_path.error());
  // The watcher is given the shell so that it can send events after this call was answered.
  reply(call, worktree::start_watching(*root_path, app.shell));
}

void unwatch_worktrees(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto root_path = in.required<std::string>("rootPath");
  if (!root_path) return reply_error(call, root_path.error());
  // Stopping has no result to pass on, so the call is answered with null directly, also for a root
  // that was never watched.
  worktree::stop_watching(*root_path);
  call.responder->resolve_null();
}

}  // namespace

dispatcher::CommandList git_commands() {
  using dispatcher::Mode;
  // Git runs the repository's hooks, which may take any time: no git command
  // runs on the main thread. Watches start and stop in call order, off it too
  // (starting one walks the repository's metadata folders).
  return {
      {"git_worktree_list", Mode::Blocking, git_worktree_list, {}},
      {"git_worktree_add", Mode::Blocking, git_worktree_add, {}},
      {"git_worktree_remove", Mode::Blocking, git_worktree_remove, {}},
      {"git_worktree_status", Mode::Blocking, git_worktree_status, {}},
      {"git_list_branches", Mode::Blocking, git_list_branches, {}},
      {"git_branch_delete", Mode::Blocking, git_branch_delete, {}},
      {"git_worktree_rename", Mode::Blocking, git_worktree_rename, {}},
      {"git_current_branch", Mode::Blocking, git_current_branch, {}},
      {"git_worktree_merge", Mode::Blocking, git_worktree_merge, {}},
      {"git_is_branch_merged", Mode::Blocking, git_is_branch_merged, {}},
      {"list_worktrees", Mode::Sync, list_worktrees, {}},
      {"get_worktree", Mode::Sync, get_worktree, {}},
      {"save_worktree", Mode::Sync, save_worktree, {}},
      {"delete_worktree", Mode::Sync, delete_worktree, {}},
      {"save_worktrees_order", Mode::Sync, save_worktrees_order, {}},
      {"watch_worktrees", Mode::Serial, watch_worktrees, kWatchQueue},
      {"unwatch_worktrees", Mode::Serial, unwatch_worktrees, kWatchQueue},
  };
}

}  // namespace quillpane::commands
