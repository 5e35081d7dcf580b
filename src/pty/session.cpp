/*
 * Builds a terminal session and takes it down again. create() opens the terminal, starts the shell
 * on it, wraps the pid in a SessionState and then starts the writer, reader and watcher threads.
 * These are detached and hold shared references to the state and the master, so the destructor
 * only signals the end and returns without joining them. Whatever a thread that failed to start
 * would have done at the end, the destructor does itself.
 */
#include "pty/session.hpp"

#include <csignal>
#include <system_error>
#include <thread>

#include "pty/output_decoder.hpp"
#include "pty/process_info.hpp"
#include "pty/pty_process.hpp"
#include "pty/pty_reader.hpp"
#include "pty/pty_watcher.hpp"
#include "pty/shell_resolution.hpp"

namespace quillpane::pty {

Result<std::unique_ptr<PtySession>> PtySession::create(std::string id, std::string cwd, uint16_t cols, uint16_t rows,
                                                       shell::Shell& shell, std::optional<std::string> window_label,
                                                       std::optional<std::string> shell_name) {
  auto pair = TRY(open_pty(cols, rows));
  const auto resolved = TRY(resolve_shell(choose_shell(shell_name, env_shell())));

  ChildCommand command;
  command.program = resolved;
  command.args = {"-l"};
  command.cwd = start_directory(cwd);
  command.env = shell_environment(resolved);
  const pid_t pid = TRY(spawn_on_pty(command, pair.slave_path));

  std::shared_ptr<SessionState> state;
  try {
    state = std::make_shared<SessionState>(shell, std::move(id), std::move(window_label), pid);
  } catch (const std::system_error& e) {
    // Closing the master hangs the terminal up; reap the shell here.
    pair.master.reset();
    pair.slave.reset();
    // No SessionState or thread exists yet, so this local object takes over ending the shell.
    ShellProcess child(pid);
    child.signal_group(SIGHUP);
    child.reap(kReapGrace);
    return err(std::string("Failed to start PTY session: ") + e.what());
  }
  auto master = std::make_shared<UniqueFd>(std::move(pair.master));
  auto session = std::make_unique<PtySession>(Token{}, state, std::move(master), std::move(pair.slave));
  // On an error the session is destroyed on return, and its destructor stops the threads that did
  // start.
  TRY(session->start_threads());
  return session;
}

PtySession::PtySession(Token, std::shared_ptr<SessionState> state, std::shared_ptr<UniqueFd> master, UniqueFd slave)
    : state_(std::move(state)), master_(std::move(master)), slave_(std::move(slave)), writer_(master_, state_) {}

Status PtySession::start_threads() {
  try {
    writer_.start();
    std::thread(pty_reader_loop, master_, state_).detach();
    std::thread(pty_watch_loop, state_).detach();
    // Set last, since from here on the watcher is the one that reaps the shell.
    watcher_started_ = true;
  } catch (const std::system_error& e) {
    return err(std::string("Failed to start PTY session: ") + e.what());  // the destructor ends what started
  }
  return {};
}

PtySession::~PtySession() {
  // Ending the state first shuts off events and wakes a writer stuck on a full terminal; close()
  // then lets it drain its queue.
  state_->end();
  writer_.close();
  // Without a writer thread nobody would run the hang-up that follows the drain.
  if (!writer_.started()) hang_up(master_->get(), *state_);
  if (!watcher_started_) {
    // Nobody else will reap the shell: do it on a thread of its own if we can.
    auto state = state_;
    try {
      std::thread([state] { state->child.reap(kReapGrace); }).detach();
    } catch (const std::system_error&) {
      // With no thread to be had, the caller waits for the reaping here.
      state->child.reap(kReapGrace);
    }
  }
}

Status PtySession::write(std::string bytes, Completion done) { return writer_.write(std::move(bytes), std::move(done)); }

Status PtySession::resize(uint16_t cols, uint16_t rows, Completion done) {
  // Passes a copy of `done`, because the original is still needed if queuing fails.
  Status queued = writer_.resize(cols, rows, done);
  if (queued) return queued;
  // The input path has ended; a resize needs no writer.
  Status status = set_window_size(master_->get(), cols, rows);
  // Here `done` runs on the caller's thread, and only on success; a failure is told by the
  // returned status alone.
  if (status && done) done(status);
  return status;
}

std::string PtySession::scrollback_text() const { return decode_lossy(state_->scrollback.bytes()); }

bool PtySession::has_running_process() const {
  bool running = false;
  // The result stays false if the callback is not run.
  state_->child.with_pid(
      [&](pid_t pid) { running = get_foreground_process_for_pid(static_cast<uint32_t>(pid)).has_value(); });
  return running;
}

std::optional<std::string> PtySession::cwd() const {
  std::optional<std::string> path;
  state_->child.with_pid([&](pid_t pid) { path = process_cwd(pid); });
  return path;
}

}  // namespace quillpane::pty
