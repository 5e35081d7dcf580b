#include "lib/dispatcher.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <asio/strand.hpp>

#include "commands/command_lists.hpp"
#include "lib/command.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"

namespace quillpane::dispatcher {
namespace {

// Every command name the front end may call. Names whose subsystem has no
// handler in this build answer a clear error instead of "not found".
constexpr std::array<std::string_view, 84> kCommandNames = {
    "list_projects", "save_project", "delete_project", "save_projects_order", "list_groups",
    "save_group", "delete_group", "save_groups_order", "notes_get_config", "notes_save_config",
    "notes_save_image", "notes_copy_image", "get_settings", "save_settings", "get_workspaces",
    "save_workspaces", "get_custom_themes", "save_custom_themes", "save_window_session",
    "delete_window_session", "pty_spawn", "pty_write", "pty_resize", "pty_kill",
    "pty_session_exists", "pty_get_scrollback", "pty_set_session_window", "pty_get_session_window",
    "pty_has_running_process", "pty_get_cwd", "pty_rename_session", "pty_get_all_foreground_processes",
    "detect_shells", "registry_try_claim", "registry_force_claim", "registry_release",
    "registry_get_owner", "registry_set_tab_order", "registry_get_global_tab_order",
    "registry_get_window_labels", "create_window", "create_group_window", "create_notes_window",
    "close_window", "focus_window", "navigate_to_tab", "get_window_at_position",
    "transfer_tab_to_window", "transfer_pane_to_window", "create_ghost_window",
    "destroy_ghost_window", "start_cursor_follow", "stop_cursor_follow", "get_cursor_position",
    "run_in_pane", "js_log", "scan_directory", "read_project_hints", "check_path",
    "create_directory", "open_in_editor", "detect_editors", "open_file_in_default_app",
    "clipboard_write", "git_diff_stat", "git_diff_file", "git_diff_all_files", "git_worktree_list",
    "git_worktree_add", "git_worktree_remove", "git_worktree_rename", "git_worktree_merge",
    "git_worktree_status", "git_is_branch_merged", "git_branch_delete", "git_list_branches",
    "git_current_branch", "list_worktrees", "get_worktree", "save_worktree", "delete_worktree",
    "save_worktrees_order", "watch_worktrees", "unwatch_worktrees",
};

void js_log(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto message = in.required<std::string>("message");
  if (!message) return reply_error(call, message.error());
  logging::get("quillpane_lib::commands")->debug("[JS] {}", *message);
  call.responder->resolve_null();
}

void get_cursor_position(App& app, shell::Invocation& call) {
  auto pos = app.shell.cursor_position();
  if (!pos) return call.responder->resolve_null();
  call.responder->resolve(nlohmann::json::array({pos->x, pos->y}));
}

CommandList dispatcher_commands() {
  return {
      {"js_log", Mode::Sync, js_log, {}},
      {"get_cursor_position", Mode::Sync, get_cursor_position, {}},
  };
}

class Table {
 public:
  Table() {
    for (auto list : {dispatcher_commands(), commands::store_commands(), commands::pty_commands(),
                      commands::window_commands(), commands::git_commands(),
                      commands::utility_commands()})
      for (auto& c : list) {
        auto name = c.name;
        commands_.insert_or_assign(std::move(name), std::move(c));
      }
  }

  const Command* find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
  }

  // The strand of a serial queue, created on first use.
  asio::strand<asio::thread_pool::executor_type>& strand(const std::string& queue) {
    std::lock_guard lock(mutex_);
    auto it = strands_.find(queue);
    if (it == strands_.end())
      it = strands_.emplace(queue, asio::make_strand(runtime::shared().workers().get_executor())).first;
    return it->second;
  }

 private:
  std::unordered_map<std::string, Command> commands_;
  std::mutex mutex_;
  std::map<std::string, asio::strand<asio::thread_pool::executor_type>> strands_;
};

Table& table() {
  static Table t;
  return t;
}

bool is_known_name(const std::string& name) {
  for (auto n : kCommandNames)
    if (n == name) return true;
  return false;
}

}  // namespace

bool invoke_handler(App& app, shell::Invocation call) {
  Table& t = table();
  const Command* command = t.find(call.command);
  if (!command) {
    if (!is_known_name(call.command)) return false;
    logging::get("quillpane_lib::commands")->debug("[{}] from {}", call.command, call.window);
    call.responder->reject("Command " + call.command + " is not available in this build yet");
    return true;
  }
  // The command and its caller only: arguments may hold typed input.
  logging::get("quillpane_lib::commands")->debug("[{}] from {}", call.command, call.window);
  switch (command->mode) {
    case Mode::Sync:
      command->run(app, call);
      break;
    case Mode::Async:
      runtime::shared().spawn([&app, command, call = std::move(call)]() mutable { command->run(app, call); });
      break;
    case Mode::Blocking:
      runtime::shared().spawn_blocking(
          [&app, command, call = std::move(call)]() mutable { command->run(app, call); });
      break;
    case Mode::Serial:
      asio::post(t.strand(command->queue),
                 [&app, command, call = std::move(call)]() mutable { command->run(app, call); });
      break;
  }
  return true;
}

}  // namespace quillpane::dispatcher
