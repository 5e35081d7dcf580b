// The registry, window, transfer, drag-ghost, cursor-follow and run-in-pane commands.
#include "commands/command_lists.hpp"
#include "lib/cursor_follow.hpp"
#include "lib/ghost_window.hpp"
#include "lib/registry.hpp"
#include "lib/registry_queries.hpp"
#include "lib/run_in_pane.hpp"
#include "lib/transfers.hpp"
#include "lib/window_actions.hpp"
#include "lib/window_creation.hpp"

namespace quillpane::commands {
namespace {

using dispatcher::Mode;
using dispatcher::reply;
using dispatcher::reply_error;
using registry::kRegistryNotInitialized;
using registry::PROJECT_REGISTRY;

void answer(shell::Invocation& call, const Status& status) { reply(call, status); }

void answer_label(shell::Invocation& call, const std::optional<std::string>& label) {
  if (!label) return call.responder->resolve_null();
  call.responder->resolve(nlohmann::json(*label));
}

// Registry.

void registry_try_claim(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto key = in.required<std::string>("projectId");
  if (!key) return reply_error(call, key.error());
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  answer_label(call, registry->try_claim(*key, *label));
}

void registry_force_claim(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto key = in.required<std::string>("projectId");
  if (!key) return reply_error(call, key.error());
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  registry->force_claim(*key, *label);
  call.responder->resolve_null();
}

void registry_release(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto key = in.required<std::string>("projectId");
  if (!key) return reply_error(call, key.error());
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  call.responder->resolve(nlohmann::json(registry->release(*key, *label)));
}

void registry_get_owner(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto key = in.required<std::string>("projectId");
  if (!key) return reply_error(call, key.error());
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  answer_label(call, registry->get_owner(*key));
}

void registry_set_tab_order(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  auto keys = in.required<std::vector<std::string>>("projectIds");
  if (!keys) return reply_error(call, keys.error());
  answer(call, registry::set_tab_order_of_open_window(app.shell, *label, std::move(*keys)));
}

void registry_get_global_tab_order(App& app, shell::Invocation& call) {
  reply(call, registry::global_tab_order_of_open_windows(app.shell));
}

void registry_get_window_labels(App&, shell::Invocation& call) {
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  call.responder->resolve(nlohmann::json(registry->get_window_labels()));
}

// Windows.

void create_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  windows::ProjectWindowRequest request;
  auto project_id = in.required<std::string>("projectId");
  if (!project_id) return reply_error(call, project_id.error());
  auto project_name = in.required<std::string>("projectName");
  if (!project_name) return reply_error(call, project_name.error());
  auto worktree_id = in.optional<std::string>("worktreeId");
  if (!worktree_id) return reply_error(call, worktree_id.error());
  auto x = in.optional<double>("x");
  if (!x) return reply_error(call, x.error());
  auto y = in.optional<double>("y");
  if (!y) return reply_error(call, y.error());
  auto session_ids = in.optional<std::vector<std::string>>("sessionIds");
  if (!session_ids) return reply_error(call, session_ids.error());
  auto is_temporary = in.optional<bool>("isTemporary");
  if (!is_temporary) return reply_error(call, is_temporary.error());
  request.project_id = std::move(*project_id);
  request.project_name = std::move(*project_name);
  request.worktree_id = std::move(*worktree_id);
  request.x = *x;
  request.y = *y;
  request.session_ids = std::move(*session_ids);
  request.is_temporary = *is_temporary;
  reply(call, windows::create_project_window(app.shell, request));
}

void create_group_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto project_ids = in.required<std::vector<std::string>>("projectIds");
  if (!project_ids) return reply_error(call, project_ids.error());
  auto group_name = in.required<std::string>("groupName");
  if (!group_name) return reply_error(call, group_name.error());
  auto session_ids = in.optional<std::vector<std::string>>("sessionIds");
  if (!session_ids) return reply_error(call, session_ids.error());
  answer(call, windows::create_group_window(app.shell, *project_ids, *group_name, *session_ids));
}

void create_notes_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto project_id = in.optional<std::string>("projectId");
  if (!project_id) return reply_error(call, project_id.error());
  reply(call, windows::create_notes_window(app.shell, *project_id));
}

void close_window(App& app, shell::Invocation& call) { answer(call, windows::close_window(app.shell, call.window)); }

void focus_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  answer(call, windows::focus_window(app.shell, *label));
}

void navigate_to_tab(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  auto tab_id = in.required<std::string>("tabId");
  if (!tab_id) return reply_error(call, tab_id.error());
  answer(call, windows::navigate_to_tab(app.shell, *label, *tab_id));
}

void get_window_at_position(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto x = in.required<double>("x");
  if (!x) return reply_error(call, x.error());
  auto y = in.required<double>("y");
  if (!y) return reply_error(call, y.error());
  auto exclude = in.required<std::string>("excludeWindow");
  if (!exclude) return reply_error(call, exclude.error());
  auto found = windows::window_at_position(app.shell, *x, *y, *exclude);
  if (!found) return reply_error(call, found.error());
  answer_label(call, *found);
}

// Transfers.

void transfer_tab_to_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto project_id = in.required<std::string>("projectId");
  if (!project_id) return reply_error(call, project_id.error());
  auto worktree_id = in.optional<std::string>("worktreeId");
  if (!worktree_id) return reply_error(call, worktree_id.error());
  auto source = in.optional<std::string>("sourceWindow");
  if (!source) return reply_error(call, source.error());
  auto target = in.required<std::string>("targetWindow");
  if (!target) return reply_error(call, target.error());
  auto session_ids = in.optional<std::vector<std::string>>("sessionIds");
  if (!session_ids) return reply_error(call, session_ids.error());
  answer(call, windows::transfer_tab_to_window(app.shell, {std::move(*project_id), std::move(*worktree_id),
                                                          std::move(*source), std::move(*target),
                                                          std::move(*session_ids)}));
}

void transfer_pane_to_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  windows::PaneTransfer transfer;
  for (auto [key, field] : {std::pair{"sourceProjectId", &transfer.source_project_id},
                            std::pair{"paneId", &transfer.pane_id},
                            std::pair{"oldSessionId", &transfer.old_session_id},
                            std::pair{"newSessionId", &transfer.new_session_id},
                            std::pair{"sourceWindow", &transfer.source_window},
                            std::pair{"targetWindow", &transfer.target_window},
                            std::pair{"paneData", &transfer.pane_data}}) {
    auto value = in.required<std::string>(key);
    if (!value) return reply_error(call, value.error());
    *field = std::move(*value);
  }
  answer(call, windows::transfer_pane_to_window(app.shell, transfer));
}

// Drag ghost and cursor follow.

void create_ghost_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  windows::GhostWindowRequest request;
  auto name = in.required<std::string>("name");
  if (!name) return reply_error(call, name.error());
  auto index = in.required<uint32_t>("index");
  if (!index) return reply_error(call, index.error());
  auto color = in.optional<std::string>("color");
  if (!color) return reply_error(call, color.error());
  auto theme = in.optional<std::string>("theme");
  if (!theme) return reply_error(call, theme.error());
  auto css_vars = in.optional<std::string>("cssVars");
  if (!css_vars) return reply_error(call, css_vars.error());
  request.page = {std::move(*name), *index, std::move(*color), std::move(*theme), std::move(*css_vars)};
  for (auto [key, field] : {std::pair{"width", &request.width}, std::pair{"height", &request.height},
                            std::pair{"x", &request.x}, std::pair{"y", &request.y}}) {
    auto value = in.required<double>(key);
    if (!value) return reply_error(call, value.error());
    *field = *value;
  }
  reply(call, windows::create_ghost_window(app.shell, request));
}

void destroy_ghost_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  answer(call, windows::destroy_ghost_window(app.shell, *label));
}

void start_cursor_follow(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  auto offset_x = in.required<double>("offsetX");
  if (!offset_x) return reply_error(call, offset_x.error());
  auto offset_y = in.required<double>("offsetY");
  if (!offset_y) return reply_error(call, offset_y.error());
  auto show = in.optional<bool>("showOnFirstPosition");
  if (!show) return reply_error(call, show.error());
  auto detect = in.optional<bool>("detectPointerUp");
  if (!detect) return reply_error(call, detect.error());
  const bool detecting = windows::start_cursor_follow(
      app.shell, {std::move(*label), *offset_x, *offset_y, show->value_or(false), detect->value_or(false)});
  call.responder->resolve(nlohmann::json(detecting));
}

void stop_cursor_follow(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  windows::stop_cursor_follow(*label);
  call.responder->resolve_null();
}

// Running a command in a pane.

void run_in_pane(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto project_id = in.required<std::string>("projectId");
  if (!project_id) return reply_error(call, project_id.error());
  auto pane_id = in.required<std::string>("paneId");
  if (!pane_id) return reply_error(call, pane_id.error());
  auto command = in.required<std::string>("command");
  if (!command) return reply_error(call, command.error());
  windows::run_in_pane(app.shell, {std::move(*project_id), std::move(*pane_id), std::move(*command)},
                       [responder = call.responder](const Status& status) {
                         if (status) responder->resolve_null();
                         else responder->reject(status.error());
                       });
}

}  // namespace

dispatcher::CommandList window_commands() {
  return {
      {"registry_try_claim", Mode::Sync, registry_try_claim, {}},
      {"registry_force_claim", Mode::Sync, registry_force_claim, {}},
      {"registry_release", Mode::Sync, registry_release, {}},
      {"registry_get_owner", Mode::Sync, registry_get_owner, {}},
      {"registry_set_tab_order", Mode::Sync, registry_set_tab_order, {}},
      {"registry_get_global_tab_order", Mode::Sync, registry_get_global_tab_order, {}},
      {"registry_get_window_labels", Mode::Sync, registry_get_window_labels, {}},
      {"create_window", Mode::Async, create_window, {}},
      {"create_group_window", Mode::Async, create_group_window, {}},
      {"create_notes_window", Mode::Async, create_notes_window, {}},
      {"close_window", Mode::Sync, close_window, {}},
      {"focus_window", Mode::Sync, focus_window, {}},
      {"navigate_to_tab", Mode::Sync, navigate_to_tab, {}},
      {"get_window_at_position", Mode::Async, get_window_at_position, {}},
      {"transfer_tab_to_window", Mode::Async, transfer_tab_to_window, {}},
      {"transfer_pane_to_window", Mode::Async, transfer_pane_to_window, {}},
      {"create_ghost_window", Mode::Async, create_ghost_window, {}},
      {"destroy_ghost_window", Mode::Sync, destroy_ghost_window, {}},
      {"start_cursor_follow", Mode::Async, start_cursor_follow, {}},
      {"stop_cursor_follow", Mode::Sync, stop_cursor_follow, {}},
      {"run_in_pane", Mode::Async, run_in_pane, {}},
  };
}

}  // namespace quillpane::commands
