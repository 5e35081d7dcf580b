// The registry, window, transfer, drag-ghost, cursor-follow and run-in-pane commands.
#include "commands/command_lists.hpp"
#include "lib/windows/cursor_follow.hpp"
#include "lib/windows/ghost_window.hpp"
#include "lib/windows/pane_transfer.hpp"
#include "lib/registry.hpp"
#include "lib/registry_queries.hpp"
#include "lib/windows/run_in_pane.hpp"
#include "lib/windows/transfers.hpp"
#include "lib/windows/window_actions.hpp"
#include "lib/windows/window_creation.hpp"

namespace quillpane::commands {
namespace {

using dispatcher::Mode;
using dispatcher::reply;
using dispatcher::reply_error;
using dispatcher::reply_later;
using registry::kRegistryNotInitialized;
using registry::PROJECT_REGISTRY;

// Registry.

void registry_try_claim(App&, shell::Invocation& call) {
  // The handlers that take arguments share this shape: read them all, answer with the read error
  // and return if that fails, and only then act. The early return matters because the call must
  // not be answered a second time further down.
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("projectId"), args::req<std::string>("windowLabel"));
  if (!read) return reply_error(call, read.error());
  // These names refer into `read` and are not copies, so they are valid only as long as it is.
  auto& [key, label] = *read;
  auto* registry = PROJECT_REGISTRY.get();
  // The registry pointer can be null. It is checked after the arguments, so a malformed call
  // reports its argument error even when there is no registry.
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  reply(call, registry->try_claim(key, label));
}

// Unlike `registry_try_claim`, nothing comes back from the registry, so a well-formed call is
// answered with null and the caller learns nothing about a previous owner.
void registry_force_claim(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("projectId"), args::req<std::string>("windowLabel"));
  if (!read) return reply_error(call, read.error());
  auto& [key, label] = *read;
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  registry->force_claim(key, label);
  call.responder->resolve_null();
}

void registry_release(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("projectId"), args::req<std::string>("windowLabel"));
  if (!read) return reply_error(call, read.error());
  auto& [key, label] = *read;
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  // The registry's own result is passed on as JSON, so the caller can tell the outcomes of a
  // release apart.
  call.responder->resolve(nlohmann::json(registry->release(key, label)));
}

// With a single argument, `required` gives the value directly and there is no tuple to unpack.
void registry_get_owner(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto key = in.required<std::string>("projectId");
  if (!key) return reply_error(call, key.error());
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  reply(call, registry->get_owner(*key));
}

// Passes the shell to a helper instead of using the registry pointer, so there is no null check
// here. The list of keys is moved into the helper and must not be used afterwards.
void registry_set_tab_order(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("windowLabel"), args::req<std::vector<std::string>>("projectIds"));
  if (!read) return reply_error(call, read.error());
  auto& [label, keys] = *read;
  reply(call, registry::set_tab_order_of_open_window(app.shell, label, std::move(keys)));
}

// Reads no arguments, so anything sent along is ignored.
void registry_get_global_tab_order(App& app, shell::Invocation& call) {
  reply(call, registry::global_tab_order_of_open_windows(app.shell));
}

// Takes the labels straight from the registry, without the shell. The two tab order handlers above
// work through the shell's windows instead.
void registry_get_window_labels(App&, shell::Invocation& call) {
  auto* registry = PROJECT_REGISTRY.get();
  if (!registry) return reply_error(call, kRegistryNotInitialized);
  call.responder->resolve(nlohmann::json(registry->get_window_labels()));
}

// Windows.

void create_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // Only the project's id and name are required. The two coordinates are optional independently of
  // each other, so one can arrive without the other and is passed on like that.
  auto read = in.read(args::req<std::string>("projectId"), args::req<std::string>("projectName"),
                      args::opt<std::string>("worktreeId"), args::opt<double>("x"), args::opt<double>("y"),
                      args::opt<std::vector<std::string>>("sessionIds"), args::opt<bool>("isTemporary"));
  if (!read) return reply_error(call, read.error());
  // The names are bound by position and must keep the order of the readers above. Id and name are
  // both strings, so swapping them would still compile.
  auto& [project_id, project_name, worktree_id, x, y, session_ids, is_temporary] = *read;
  windows::ProjectWindowRequest request;
  // The strings and the list are moved out of `read`, which must not be read again after this.
  request.project_id = std::move(project_id);
  request.project_name = std::move(project_name);
  request.worktree_id = std::move(worktree_id);
  request.x = x;
  request.y = y;
  request.session_ids = std::move(session_ids);
  request.is_temporary = is_temporary;
  reply(call, windows::create_project_window(app.shell, request));
}

void create_group_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // `projectIds` is required as a list, but it is not checked here for being empty.
  auto read = in.read(args::req<std::vector<std::string>>("projectIds"), args::req<std::string>("groupName"),
                      args::opt<std::vector<std::string>>("sessionIds"));
  if (!read) return reply_error(call, read.error());
  auto& [project_ids, group_name, session_ids] = *read;
  reply(call, windows::create_group_window(app.shell, project_ids, group_name, session_ids));
}

void create_notes_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto project_id = in.optional<std::string>("projectId");
  // This catches a value that could not be read. Leaving out `projectId` is allowed, and the empty
  // optional is then passed on to the window code.
  if (!project_id) return reply_error(call, project_id.error());
  reply(call, windows::create_notes_window(app.shell, *project_id));
}

// Closes the window the call came from. No label is read, so a page can't name another window to
// close.
void close_window(App& app, shell::Invocation& call) { reply(call, windows::close_window(app.shell, call.window)); }

// The label comes from the arguments, so one window can bring another to the front.
void focus_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  reply(call, windows::focus_window(app.shell, *label));
}

// The window that receives the navigation is named by the caller and may differ from the calling
// one.
void navigate_to_tab(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("windowLabel"), args::req<std::string>("tabId"));
  if (!read) return reply_error(call, read.error());
  auto& [label, tab_id] = *read;
  reply(call, windows::navigate_to_tab(app.shell, label, tab_id));
}

void get_window_at_position(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // `excludeWindow` is required, so a caller with nothing to exclude still has to send a string.
  auto read = in.read(args::req<double>("x"), args::req<double>("y"), args::req<std::string>("excludeWindow"));
  if (!read) return reply_error(call, read.error());
  auto& [x, y, exclude] = *read;
  auto found = windows::window_at_position(app.shell, x, y, exclude);
  // Only a failed lookup is handled here. The value inside a successful one goes to `reply` as it
  // is.
  if (!found) return reply_error(call, found.error());
  reply(call, *found);
}

// Transfers.

void transfer_tab_to_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // The source window may be left out, while the target may not. A missing source stays an empty
  // optional; it is not replaced by the calling window here.
  auto read = in.read(args::req<std::string>("projectId"), args::opt<std::string>("worktreeId"),
                      args::opt<std::string>("sourceWindow"), args::req<std::string>("targetWindow"),
                      args::opt<std::vector<std::string>>("sessionIds"));
  if (!read) return reply_error(call, read.error());
  auto& [project_id, worktree_id, source, target, session_ids] = *read;
  // The braces fill the request by position, so this order has to match the order of its fields.
  reply(call, windows::transfer_tab_to_window(app.shell, {std::move(project_id), std::move(worktree_id),
                                                          std::move(source), std::move(target),
                                                          std::move(session_ids)}));
}

void transfer_pane_to_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // All seven values are required strings. `paneData` is handed on as text and is not parsed in
  // this handler.
  auto read = in.read(args::req<std::string>("sourceProjectId"), args::req<std::string>("paneId"),
                      args::req<std::string>("oldSessionId"), args::req<std::string>("newSessionId"),
                      args::req<std::string>("sourceWindow"), args::req<std::string>("targetWindow"),
                      args::req<std::string>("paneData"));
  if (!read) return reply_error(call, read.error());
  windows::PaneTransfer transfer;
  // Assigns by position: the second reader, `paneId`, lands in `pane_id`, and so on. As all seven
  // are strings, the compiler would not notice a swap, so change both lists together.
  std::tie(transfer.source_project_id, transfer.pane_id, transfer.old_session_id, transfer.new_session_id,
           transfer.source_window, transfer.target_window, transfer.pane_data) = std::move(*read);
  // The answer is given through the `reply_later` object, possibly after this handler has
  // returned, so nothing may answer the call here. `transfer` is a local and ends with the
  // handler.
  windows::transfer_pane_to_window(app.shell, transfer, reply_later(call));
}

void take_transferred_pane(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("transferId"), args::req<std::string>("sessionId"));
  if (!read) return reply_error(call, read.error());
  auto& [transfer_id, session_id] = *read;
  // The receiving window is taken from the call and not from the arguments, so a page can't ask on
  // behalf of another window.
  reply(call, windows::take_transferred_pane(call.window, transfer_id, session_id));
}

// Carries the same kind of `transferId` as `take_transferred_pane`, plus the required flag
// `inserted`. Leaving the flag out is an error and does not count as false.
void finish_pane_transfer(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("transferId"), args::req<bool>("inserted"));
  if (!read) return reply_error(call, read.error());
  auto& [transfer_id, inserted] = *read;
  // The calling window is passed along here as well, so the transfer code knows who reports the
  // outcome.
  reply(call, windows::finish_pane_transfer(app.shell, call.window, transfer_id, inserted));
}

// Drag ghost and cursor follow.

void create_ghost_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  // Size and position are all required, unlike the optional coordinates of `create_window`. The
  // index is read as an unsigned 32-bit number, and the styling values may be left out.
  auto read = in.read(args::req<std::string>("name"), args::req<uint32_t>("index"), args::opt<std::string>("color"),
                      args::opt<std::string>("theme"), args::opt<std::string>("cssVars"), args::req<double>("width"),
                      args::req<double>("height"), args::req<double>("x"), args::req<double>("y"));
  if (!read) return reply_error(call, read.error());
  auto& [name, index, color, theme, css_vars, width, height, x, y] = *read;
  windows::GhostWindowRequest request;
  // The page part takes the name, index and styling by position, so this order must match its
  // fields. Size and position stay on the request itself.
  request.page = {std::move(name), index, std::move(color), std::move(theme), std::move(css_vars)};
  request.width = width;
  request.height = height;
  request.x = x;
  request.y = y;
  reply(call, windows::create_ghost_window(app.shell, request));
}

// Takes the label of the window to destroy, so any window can send this, not just the one that
// created the ghost.
void destroy_ghost_window(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  reply(call, windows::destroy_ghost_window(app.shell, *label));
}

void start_cursor_follow(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("windowLabel"), args::req<double>("offsetX"), args::req<double>("offsetY"),
                      args::opt<bool>("showOnFirstPosition"), args::opt<bool>("detectPointerUp"));
  if (!read) return reply_error(call, read.error());
  auto& [label, offset_x, offset_y, show, detect] = *read;
  // Flags that are missing count as false, so a caller has to ask for both behaviours. The answer
  // is the value returned by the start call, so the caller should go by it and not by the flag it
  // sent.
  const bool detecting = windows::start_cursor_follow(
      app.shell, {std::move(label), offset_x, offset_y, show.value_or(false), detect.value_or(false)});
  call.responder->resolve(nlohmann::json(detecting));
}

// Needs no shell, only the label. The answer is null either way, so the caller can't tell whether
// a follow was running.
void stop_cursor_follow(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto label = in.required<std::string>("windowLabel");
  if (!label) return reply_error(call, label.error());
  windows::stop_cursor_follow(*label);
  call.responder->resolve_null();
}

void get_cursor_position(App& app, shell::Invocation& call) {
  auto pos = app.shell.cursor_position();
  // No known position is a normal case and is answered with null, not with an error. Callers must
  // check for it before taking the array apart.
  if (!pos) return call.responder->resolve_null();
  // A plain two-element array with x first, not an object with named fields.
  call.responder->resolve(nlohmann::json::array({pos->x, pos->y}));
}

// Running a command in a pane.

void run_in_pane(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read =
      in.read(args::req<std::string>("projectId"), args::req<std::string>("paneId"), args::req<std::string>("command"));
  if (!read) return reply_error(call, read.error());
  auto& [project_id, pane_id, command] = *read;
  // As with `transfer_pane_to_window`, the answer is handed over through `reply_later`. The three
  // strings are moved into the request by position: project, pane, command.
  windows::run_in_pane(app.shell, {std::move(project_id), std::move(pane_id), std::move(command)},
                       reply_later(call));
}

}  // namespace

// The handlers are private to this file, so this list is the only way to reach them: a new one
// needs an entry here. The string is the name callers use, and the handler is matched to it by
// hand. The registry commands are `Sync`, while those that create a window are `Async`, as are the
// two that answer through `reply_later`.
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
      {"take_transferred_pane", Mode::Sync, take_transferred_pane, {}},
      {"finish_pane_transfer", Mode::Sync, finish_pane_transfer, {}},
      {"create_ghost_window", Mode::Async, create_ghost_window, {}},
      {"destroy_ghost_window", Mode::Sync, destroy_ghost_window, {}},
      {"start_cursor_follow", Mode::Async, start_cursor_follow, {}},
      {"stop_cursor_follow", Mode::Sync, stop_cursor_follow, {}},
      {"get_cursor_position", Mode::Sync, get_cursor_position, {}},
      {"run_in_pane", Mode::Async, run_in_pane, {}},
  };
}

}  // namespace quillpane::commands
