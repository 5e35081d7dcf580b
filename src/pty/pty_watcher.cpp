/*
 * Polls one session's shell and turns what it finds into events until the session ends. A pass
 * checks for the end, the shell's exit, the output flag set by note_output() and the foreground
 * program, then sleeps in wait_watch_interval(), whose true result also means the end. Every way
 * out of the loop leads to reap(), which PtySession leaves to this thread once it runs.
 */
#include "pty/pty_watcher.hpp"

#include "base/logging.hpp"
#include "pty/process_info.hpp"

namespace quillpane::pty {
namespace {

nlohmann::json foreground_change(const std::optional<std::string>& name, const std::string& id) {
  return {{"processName", name ? nlohmann::json(*name) : nlohmann::json(nullptr)}, {"sessionId", id}};
}

}  // namespace

void pty_watch_loop(std::shared_ptr<SessionState> state) {
  static const auto logger = logging::get("quillpane_lib::pty::session");
  // Starts empty, so a shell without a foreground program at first causes no event.
  std::optional<std::string> last_seen;
  auto last_output = std::chrono::steady_clock::now();
  for (;;) {
    if (state->ended()) break;
    if (auto code = state->child.try_wait()) {
      const std::string id = state->current_id();
      logger->debug("[PTY] Child exited with code: {} (session: {})", *code, id);
      (void)state->emit("pty-exit-" + id, *code);
      (void)state->emit("pty-foreground-changed", foreground_change(std::nullopt, id));
      // What the shell left behind in its session goes with the session.
      while (!state->wait_watch_interval()) {
      }
      break;
    }
    // Reading and clearing in one step keeps output that arrives during this pass for the next
    // one, and a burst gives one event.
    if (state->output_activity.exchange(false)) {
      last_output = std::chrono::steady_clock::now();
      (void)state->emit("pty-output-activity", {{"sessionId", state->current_id()}});
    }

    std::optional<std::string> name;
    // The shell cannot be reaped meanwhile, so its pid names no other process.
    bool live = state->child.with_pid([&](pid_t pid) { name = get_foreground_process_for_pid(static_cast<uint32_t>(pid)); });
    if (live && name != last_seen) {
      last_seen = name;
      state->set_foreground_process(name);
      (void)state->emit("pty-foreground-changed", foreground_change(name, state->current_id()));
    }
    const bool quiet = std::chrono::steady_clock::now() - last_output >= WATCH_QUIET_AFTER;
    if (state->wait_watch_interval(quiet ? WatchPace::Quiet : WatchPace::Active)) break;
  }
  state->child.reap(kReapGrace);
}

}  // namespace quillpane::pty
