/*
 * Keeps the live terminal sessions by id, with the window that owns each, and passes calls on to
 * the session concerned. A start takes a ticket in begin_spawn(), creates its session with no
 * manager lock held, and enters the map in finish_spawn() unless the ticket was cancelled
 * meanwhile. Calls to a single session share the sessions lock; starting, ending and renaming take
 * it exclusively. Where both locks are held, the sessions lock is taken first.
 */
#include "pty/manager.hpp"

#include <chrono>
#include <mutex>

#include "base/keys_owned_by_window.hpp"
#include "base/logging.hpp"
#include "pty/debug_format.hpp"

namespace quillpane::pty {
namespace {

// The static is initialised once, on first use, even when several threads log at the same time.
const std::shared_ptr<spdlog::logger>& manager_log() {
  static const auto logger = logging::get("quillpane_lib::pty::manager");
  return logger;
}

Error not_found(const std::string& id) { return err("Session " + id + " not found"); }

}  // namespace

OnceCell<PtyManager> PTY_MANAGER;

// After an earlier end_all() with no new sessions the map is empty, so this second call has
// nothing to wait for.
PtyManager::~PtyManager() { end_all(); }

void PtyManager::end_all() {
  std::vector<std::shared_ptr<const SessionState>> ending;
  {
    std::unique_lock lock(sessions_mutex_);
    // The shared state is kept because clear() destroys the sessions, while their processes still
    // have to be waited for below.
    for (auto& [id, session] : sessions_) ending.push_back(session->state());
    // Starts under way are not in the map yet. Cancelling their tickets keeps finish_spawn() from
    // adding a session after the map was cleared.
    for (auto& [ticket, id] : starting_) cancelled_.insert(ticket);
    sessions_.clear();
  }
  // The process may exit right after this: wait for the sessions' reapers, so
  // that nothing of a session outlives the application.
  const auto deadline = std::chrono::steady_clock::now() + kReapGrace + std::chrono::milliseconds(1000);
  // All sessions share one deadline, so many slow ones together wait no longer than a single one.
  for (const auto& state : ending) state->child.wait_reaped(deadline);
}

// Each ticket must be handed to finish_spawn(), which alone removes it from `starting_` and
// `cancelled_`. Until then kill() treats the id as still starting.
PtyManager::SpawnTicket PtyManager::begin_spawn(const std::string& id,
                                                const std::optional<std::string>& window_label) {
  std::unique_ptr<PtySession> old;  // ends once unlocked: none of its events follow
  SpawnTicket ticket;
  {
    std::unique_lock lock(sessions_mutex_);
    if (auto it = sessions_.find(id); it != sessions_.end()) {
      old = std::move(it->second);
      sessions_.erase(it);
    }
    // Runs before the new ticket is added, so a start cannot cancel itself. If two starts of one
    // id get tickets 1 and 2, the second marks 1 as cancelled and only 2 can enter the map.
    for (auto& [other, starting_id] : starting_)
      if (starting_id == id) cancelled_.insert(other);
    ticket = next_ticket_++;
    starting_.emplace(ticket, id);
  }
  {
    std::unique_lock lock(windows_mutex_);
    // The new session must not inherit the mark of a prestarted one, or end_if_unclaimed() would
    // end it.
    unclaimed_.erase(id);
    // Recorded now, so that the owner's kill of a session still starting passes.
    if (window_label) session_windows_[id] = *window_label;
  }
  return ticket;
}

Status PtyManager::finish_spawn(SpawnTicket ticket, const std::string& id, std::string cwd, uint16_t cols,
                                uint16_t rows, shell::Shell& shell, std::optional<std::string> window_label,
                                std::optional<std::string> shell_name) {
  // Done before the lock is taken, so that a slow start does not hold up the other sessions.
  auto session = PtySession::create(id, std::move(cwd), cols, rows, shell, std::move(window_label),
                                    std::move(shell_name));
  std::unique_ptr<PtySession> unwanted;
  {
    std::unique_lock lock(sessions_mutex_);
    // Both ticket entries are removed before the result is looked at, so a failed start leaves
    // none behind. The failure's own error is returned even if the ticket was cancelled too.
    starting_.erase(ticket);
    auto cancelled = cancelled_.extract(ticket);
    auto created = TRY(std::move(session));
    if (cancelled.empty()) {
      sessions_[id] = std::move(created);
      return {};
    }
    unwanted = std::move(created);  // ends once unlocked
  }
  manager_log()->debug("[PTY] Session {} was ended while it started", id);
  return err("Session " + id + " was ended while it started");
}

Status PtyManager::spawn(const std::string& id, std::string cwd, uint16_t cols, uint16_t rows, shell::Shell& shell,
                         std::optional<std::string> window_label, std::optional<std::string> shell_name) {
  // begin_spawn() takes the label by reference and must be done with it before the next statement
  // moves it away.
  const SpawnTicket ticket = begin_spawn(id, window_label);
  return finish_spawn(ticket, id, std::move(cwd), cols, rows, shell, std::move(window_label), std::move(shell_name));
}

Status PtyManager::prestart(const std::string& id, std::string cwd, uint16_t cols, uint16_t rows,
                            shell::Shell& shell, const std::string& window_label,
                            std::optional<std::string> shell_name) {
  TRY(spawn(id, std::move(cwd), cols, rows, shell, window_label, std::move(shell_name)));
  std::unique_lock lock(windows_mutex_);
  // Marked only after a successful start, and after spawn() because begin_spawn() clears the mark
  // for this id.
  unclaimed_.insert(id);
  return {};
}

void PtyManager::end_if_unclaimed(const std::string& id) {
  {
    std::unique_lock lock(windows_mutex_);
    // The erase both tests and takes the mark, so of two calls only one goes on to kill(). The
    // lock is given up first because kill() takes both locks itself, sessions first.
    if (unclaimed_.erase(id) == 0) return;
  }
  manager_log()->debug("[PTY] Session {} was started early and not taken up: ending it", id);
  (void)kill(id, std::nullopt);
}

Status PtyManager::write(const std::string& id, std::string bytes, Completion done) {
  // The shared lock lets calls to several sessions run side by side, and it keeps this session
  // from being removed until the call returns.
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return not_found(id);
  return it->second->write(std::move(bytes), std::move(done));
}

Status PtyManager::set_output_budget(const std::string& id, const std::string& label, std::size_t bytes) {
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return not_found(id);
  it->second->set_output_budget(label, bytes);
  return {};
}

Status PtyManager::resize(const std::string& id, uint16_t cols, uint16_t rows, Completion done) {
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return not_found(id);
  return it->second->resize(cols, rows, std::move(done));
}

Status PtyManager::kill(const std::string& id, const std::optional<std::string>& caller) {
  // Declared first so that the session ends after the locks are released.
  std::unique_ptr<PtySession> ending;
  std::optional<std::string> owner;
  {
    // The owner is checked and the session removed under both locks: a
    // window's kill must not end a session that moved to another window
    // between the check and the removal.
    std::unique_lock sessions_lock(sessions_mutex_);
    std::unique_lock windows_lock(windows_mutex_);
    if (auto it = session_windows_.find(id); it != session_windows_.end()) owner = it->second;
    // Without a caller the check is skipped; with one, a missing owner counts as a mismatch.
    if (caller && (!owner || *owner != *caller)) {
      windows_lock.unlock();
      sessions_lock.unlock();
      manager_log()->debug("[PTY] Kill rejected for {}: owned by {}, called by {}", id, debug_optional(owner),
                           *caller);
      return {};
    }
    bool starting = false;
    // A session still starting can only be marked here; finish_spawn() ends it later. That counts
    // as success even though the map has no entry for the id.
    for (auto& [ticket, starting_id] : starting_)
      if (starting_id == id) {
        cancelled_.insert(ticket);
        starting = true;
      }
    auto it = sessions_.find(id);
    if (it == sessions_.end() && !starting) return not_found(id);
    if (it != sessions_.end()) {
      ending = std::move(it->second);
      sessions_.erase(it);
    }
    session_windows_.erase(id);
    unclaimed_.erase(id);
  }
  return {};
}

Result<std::string> PtyManager::get_scrollback(const std::string& id) {
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return not_found(id);
  return it->second->scrollback_text();
}

Status PtyManager::rename_session(const std::string& old_id, const std::string& new_id) {
  // Both locks are held throughout, so no other call can see the session under its new id while
  // its owner is still recorded under the old one.
  std::unique_lock sessions_lock(sessions_mutex_);
  std::unique_lock windows_lock(windows_mutex_);
  auto it = sessions_.find(old_id);
  if (it == sessions_.end()) return not_found(old_id);
  // Taken out before the erase, which destroys the map entry. Removing first and inserting
  // afterwards also makes a rename to the same id work.
  auto session = std::move(it->second);
  sessions_.erase(it);
  session->set_current_id(new_id);
  sessions_[new_id] = std::move(session);  // a session already there ends
  unclaimed_.erase(old_id);
  if (auto owner = session_windows_.find(old_id); owner != session_windows_.end()) {
    std::string label = std::move(owner->second);
    session_windows_.erase(owner);
    session_windows_[new_id] = std::move(label);
  }
  manager_log()->debug("[PTY] Renamed session {} -> {}", old_id, new_id);
  return {};
}

Status PtyManager::verify_ownership(const std::string& id, const std::string& caller) {
  std::shared_lock lock(windows_mutex_);
  auto it = session_windows_.find(id);
  // Only the ownership record is consulted, so an id with no record passes whether or not a
  // session exists.
  if (it == session_windows_.end() || it->second == caller) return {};
  return err("Session " + id + " not owned by window " + caller + " (owned by " + it->second + ")");
}

std::optional<std::string> PtyManager::get_session_window(const std::string& id) {
  std::shared_lock lock(windows_mutex_);
  auto it = session_windows_.find(id);
  if (it == session_windows_.end()) return std::nullopt;
  return it->second;
}

void PtyManager::set_session_window(const std::string& id, const std::string& label) {
  {
    // This lock ends before the sessions lock is taken, since holding it there would reverse the
    // lock order. The owner is recorded even when no session is in the map yet.
    std::unique_lock lock(windows_mutex_);
    session_windows_[id] = label;
    unclaimed_.erase(id);
  }
  std::shared_lock lock(sessions_mutex_);
  if (auto it = sessions_.find(id); it != sessions_.end()) it->second->set_window_label(label);
}

Result<bool> PtyManager::has_running_process(const std::string& id) {
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return not_found(id);
  return it->second->has_running_process();
}

std::vector<std::string> PtyManager::get_sessions_for_window(const std::string& label) {
  std::shared_lock lock(windows_mutex_);
  return keys_owned_by_window(session_windows_, label);
}

std::unordered_map<std::string, std::optional<std::string>> PtyManager::get_all_foreground_processes() {
  std::shared_lock lock(sessions_mutex_);
  std::unordered_map<std::string, std::optional<std::string>> out;
  out.reserve(sessions_.size());
  for (const auto& [id, session] : sessions_) out.emplace(id, session->foreground_process());
  return out;
}

bool PtyManager::exists(const std::string& id) {
  std::shared_lock lock(sessions_mutex_);
  // False for a start under way, which enters the map only in finish_spawn().
  return sessions_.count(id) > 0;
}

Result<std::optional<std::string>> PtyManager::get_cwd(const std::string& id) {
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  // An unknown id is an error, which keeps it apart from the empty optional inside a successful
  // result.
  if (it == sessions_.end()) return not_found(id);
  return it->second->cwd();
}

std::optional<pid_t> PtyManager::shell_pid(const std::string& id) {
  std::shared_lock lock(sessions_mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return std::nullopt;
  return it->second->pid();
}

}  // namespace quillpane::pty
