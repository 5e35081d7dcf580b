// The terminal commands and shell detection.
#include <memory>
#include <optional>

#include "commands/blocking_task.hpp"
#include "commands/command_lists.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "lib/registry.hpp"
#include "pty/manager.hpp"
#include "pty/shell_detection.hpp"

namespace quillpane::commands {
namespace {

using dispatcher::Mode;
using dispatcher::reply;
using dispatcher::reply_error;
using dispatcher::reply_later;

constexpr const char* kNoManager = "PTY manager not initialized";

// Made on first use and kept, so the lookup by name happens once.
const std::shared_ptr<spdlog::logger>& pty_log() {
  static const auto logger = logging::get("quillpane_lib::commands::pty");
  return logger;
}

// Registered on the main thread in call order, so that a kill called after it
// always finds the start; the shell itself starts on the runtime.
void pty_spawn(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read =
      in.read(args::req<std::string>("sessionId"), args::req<std::string>("cwd"), args::req<uint16_t>("cols"),
              args::req<uint16_t>("rows"), args::opt<std::string>("windowLabel"), args::opt<std::string>("shell"));
  if (!read) return reply_error(call, read.error());
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // Has to happen before the handler returns: the ticket ties this start to the id, so a kill that
  // comes before finish_spawn can cancel this start without touching a later one of the same id.
  // The two values passed are the session id and the window label.
  auto ticket = manager->begin_spawn(std::get<0>(*read), std::get<4>(*read));
  // The handler returns without waiting for this task, so the call, the ticket and the arguments
  // are captured by value. The app and the manager are held as a reference and a plain pointer and
  // have to outlive the task.
  runtime::shared().spawn([&app, manager, ticket, call, read = std::move(read).value()]() mutable {
    auto& [id, cwd, cols, rows, window_label, shell] = read;
    reply(call, manager->finish_spawn(ticket, id, std::move(cwd), cols, rows, app.shell, std::move(window_label),
                                       std::move(shell)));
  });
}

// Checked and queued on the main thread, so writes and resizes keep their call
// order; answered by the session's writer once carried out.
void pty_write(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("sessionId"), args::req<std::string>("data"));
  if (!read) return reply_error(call, read.error());
  auto& [id, data] = *read;
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // A session without a recorded owner passes for any window. Otherwise the caller's window must
  // match, or the error names both: "Session own not owned by window other (owned by main)".
  if (auto owned = manager->verify_ownership(id, call.window); !owned) return reply(call, owned);
  // Once queued, the write is answered through the handle from reply_later; only a write that
  // could not be queued is answered here.
  if (auto queued = manager->write(id, std::move(data), reply_later(call)); !queued) reply(call, queued);
}

void pty_resize(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("sessionId"), args::req<uint16_t>("cols"), args::req<uint16_t>("rows"));
  if (!read) return reply_error(call, read.error());
  auto& [id, cols, rows] = *read;
  pty_log()->debug("[PTY] pty_resize({}, {}x{})", id, cols, rows);
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  if (auto owned = manager->verify_ownership(id, call.window); !owned) return reply(call, owned);
  if (auto queued = manager->resize(id, cols, rows, reply_later(call)); !queued) reply(call, queued);
}

void pty_kill(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("sessionId"), args::opt<std::string>("windowLabel"));
  if (!read) return reply_error(call, read.error());
  auto& [id, window_label] = *read;
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // Ownership is left to the manager, which needs the optional label: a label that does not match
  // the recorded owner leaves the session running and still gives a success, while a call without
  // a label ends it whoever owns it.
  reply(call, manager->kill(id, window_label));
}

void pty_session_exists(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("sessionId");
  if (!id) return reply_error(call, id.error());
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  bool exists = manager->exists(*id);
  pty_log()->debug("[PTY] pty_session_exists({}) = {}", *id, exists);
  // An unknown id is a plain false here, not an error.
  reply(call, Result<bool>(exists));
}

void pty_get_scrollback(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("sessionId");
  if (!id) return reply_error(call, id.error());
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  if (auto owned = manager->verify_ownership(*id, call.window); !owned) return reply(call, owned);
  auto text = manager->get_scrollback(*id);
  if (text) {
    // The count walks the whole text, so it is skipped unless the line would be logged.
    if (pty_log()->should_log(spdlog::level::debug)) {
      std::size_t chars = 0;
      // Counts UTF-8 characters by leaving out continuation bytes, whose top two bits are 10. For
      // é, stored as C3 A9, C3 & C0 is C0 and counts, A9 & C0 is 80 and does not: one character.
      for (unsigned char c : *text) chars += (c & 0xC0) != 0x80;
      pty_log()->debug("[PTY] pty_get_scrollback({}) = {} chars", *id, chars);
    }
  } else {
    pty_log()->debug("[PTY] pty_get_scrollback({}) = ERROR: {}", *id, text.error());
  }
  reply(call, std::move(text));
}

// Only the page of the window that shows the session sets its pace.
void pty_set_output_budget(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("sessionId"), args::req<uint32_t>("bytes"));
  if (!read) return reply_error(call, read.error());
  auto& [id, bytes] = *read;
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // There is no separate ownership check here: the manager gets the calling window along with the
  // budget to judge the request by.
  reply(call, manager->set_output_budget(id, call.window, bytes));
}

// A page takes up a session it shows. With the tab the session belongs to, the
// take is refused once another window holds that tab: a page still starting
// in a window the tab has just left would otherwise take the shell back, and
// end it when that window goes.
void pty_set_session_window(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("sessionId"), args::req<std::string>("windowLabel"),
                      args::opt<std::string>("tabKey"));
  if (!read) return reply_error(call, read.error());
  auto& [id, label, tab_key] = *read;
  pty_log()->debug("[PTY] pty_set_session_window({}, {})", id, label);
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  auto* registry = registry::PROJECT_REGISTRY.get();
  // Gives the window that stands in the way of the take, if there is one. Nothing is returned
  // without a registry or a tab key, when nobody holds the tab, or when label itself holds it.
  // With label main and the tab held by w2, the result is w2.
  auto other_holder = [&]() -> std::optional<std::string> {
    if (!registry || !tab_key) return std::nullopt;
    auto holder = registry->get_owner(*tab_key);
    if (holder && *holder == label) return std::nullopt;
    return holder;
  };
  // Refused before anything changes, so the session keeps its present window. A holder is found
  // only when tab_key is set, so it can be read below.
  if (auto holder = other_holder()) {
    pty_log()->debug("[PTY] Take of {} refused: tab {} is held by window {}", id, *tab_key, *holder);
    return reply_error(call, "Tab " + *tab_key + " is held by window " + *holder);
  }
  // Also accepts an id that has no session; then only the owner is recorded.
  manager->set_session_window(id, label);
  // A move claims the tab before it hands over the sessions: one that claimed
  // it meanwhile may have handed them over before this take.
  if (auto holder = other_holder()) {
    // The take above may have overwritten the new holder's hand-over, so the session is given to
    // that holder before the refusal is sent.
    manager->set_session_window(id, *holder);
    return reply_error(call, "Tab " + *tab_key + " is held by window " + *holder);
  }
  call.responder->resolve_null();
}

void pty_get_session_window(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("sessionId");
  if (!id) return reply_error(call, id.error());
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // A session without a recorded window is answered with null.
  reply(call, manager->get_session_window(*id));
}

void pty_has_running_process(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("sessionId");
  if (!id) return reply_error(call, id.error());
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  reply(call, manager->has_running_process(*id));
}

void pty_get_cwd(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto id = in.required<std::string>("sessionId");
  if (!id) return reply_error(call, id.error());
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  reply(call, manager->get_cwd(*id));
}

void pty_rename_session(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("oldSessionId"), args::req<std::string>("newSessionId"));
  if (!read) return reply_error(call, read.error());
  auto& [old_id, new_id] = *read;
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // If the new id is already in use, the session that had it is ended and the renamed one takes
  // its place. Renaming to the same id keeps the session and its owner.
  reply(call, manager->rename_session(old_id, new_id));
}

void pty_get_all_foreground_processes(App&, shell::Invocation& call) {
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return reply_error(call, kNoManager);
  // Starts as an object so that having no sessions gives {} and not null; a session for which the
  // manager reports no name gets a null value.
  nlohmann::json out = nlohmann::json::object();
  for (auto& [id, name] : manager->get_all_foreground_processes())
    out[id] = name ? nlohmann::json(*name) : nlohmann::json(nullptr);
  call.responder->resolve(out);
}

// Up to five `which` runs: never on the main thread.
void detect_shells(App&, shell::Invocation& call) {
  reply(call, run_blocking([] { return pty::detect_shells(); }, "Task join error: "));
}

}  // namespace

// The sync entries run on the main thread in call order, which the spawn, write and resize
// handlers rely on. Moving pty_spawn to another mode could let a kill run before begin_spawn has
// recorded the start.
dispatcher::CommandList pty_commands() {
  return {
      {"pty_spawn", Mode::Sync, pty_spawn, {}},
      {"pty_write", Mode::Sync, pty_write, {}},
      {"pty_resize", Mode::Sync, pty_resize, {}},
      {"pty_kill", Mode::Async, pty_kill, {}},
      {"pty_session_exists", Mode::Sync, pty_session_exists, {}},
      {"pty_get_scrollback", Mode::Sync, pty_get_scrollback, {}},
      {"pty_set_session_window", Mode::Sync, pty_set_session_window, {}},
      {"pty_set_output_budget", Mode::Sync, pty_set_output_budget, {}},
      {"pty_get_session_window", Mode::Sync, pty_get_session_window, {}},
      {"pty_has_running_process", Mode::Sync, pty_has_running_process, {}},
      {"pty_get_cwd", Mode::Sync, pty_get_cwd, {}},
      {"pty_rename_session", Mode::Sync, pty_rename_session, {}},
      {"pty_get_all_foreground_processes", Mode::Sync, pty_get_all_foreground_processes, {}},
      {"detect_shells", Mode::Async, detect_shells, {}},
  };
}

}  // namespace quillpane::commands
