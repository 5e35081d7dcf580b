/*
 * Tracks each offered pane as a table entry that goes from Offered through Taking to Taken. An
 * entry leaves the table through a failed offer, a failed or late take, the target's finish or the
 * expiry timer. Whoever removes it under the lock answers its callback after unlocking, so two
 * racing endings cannot both answer. The session rename runs between two locked sections, with
 * Taking marking the entry as busy.
 */
#include "lib/windows/pane_transfer.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <asio/steady_timer.hpp>

#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "pty/manager.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib::commands"); }

enum class Stage {
  Offered,  // "pane-receive" sent; nothing has changed yet
  Taking,   // the target is renaming the session: no one else ends the transfer meanwhile
  Taken,    // the session is the target's; the source still shows the pane
};

struct Waiting {
  PaneTransfer transfer;
  std::function<void(Status)> done;
  Stage stage = Stage::Offered;
  std::string taken_as;  // the session's id once taken
  bool expired = false;  // the limit passed while the session was being taken
};

std::mutex transfers_mutex;
std::map<std::string, Waiting> transfers;  // by transfer id; guarded by transfers_mutex
std::atomic<uint64_t> next_transfer{1};

Error not_waiting(const std::string& id, const std::string& caller) {
  return err("No pane transfer " + id + " waits for window " + caller);
}

Error too_late(const PaneTransfer& transfer) {
  return err("The window " + transfer.target_window + " did not take the pane in time");
}

// Puts a taken session back under its old id, with its old owner.
void give_back(const PaneTransfer& transfer, const std::string& taken_as) {
  auto* manager = pty::PTY_MANAGER.get();
  if (!manager) return;
  // Skipped when the target kept the old id; then only the owner has to change back.
  if (taken_as != transfer.old_session_id)
    if (auto renamed = manager->rename_session(taken_as, transfer.old_session_id); !renamed)
      log()->warn("[transfer_pane] Could not give session {} back: {}", taken_as, renamed.error());
  manager->set_session_window(transfer.old_session_id, transfer.source_window);
}

// Removes the transfer from the table and hands it to the caller.
Waiting remove(std::map<std::string, Waiting>::iterator it) {
  // Needs transfers_mutex held and a valid iterator; the entry is moved out first so its callback
  // outlives the erase.
  Waiting ended = std::move(it->second);
  transfers.erase(it);
  return ended;
}

void expire(const std::string& id) {
  std::unique_lock lock(transfers_mutex);
  auto it = transfers.find(id);
  if (it == transfers.end()) return;
  // The rename is running outside the lock, so ending the transfer here would answer while the
  // session is between ids.
  if (it->second.stage == Stage::Taking) {
    it->second.expired = true;  // the taking step ends it
    return;
  }
  Waiting ended = remove(it);
  lock.unlock();
  if (ended.stage == Stage::Taken) give_back(ended.transfer, ended.taken_as);
  log()->warn("[transfer_pane] {} for pane {} timed out", id, ended.transfer.pane_id);
  ended.done(too_late(ended.transfer));
}

}  // namespace

void transfer_pane_to_window(shell::Shell& shell, const PaneTransfer& transfer, std::function<void(Status)> done,
                             std::chrono::milliseconds limit) {
  log()->debug("[transfer_pane] pane={} from={} to={} session {} -> {}", transfer.pane_id, transfer.source_window,
               transfer.target_window, transfer.old_session_id, transfer.new_session_id);
  // Without a terminal manager this check is skipped and the offer goes ahead. A missing session
  // is answered before an entry or a timer exists.
  if (auto* manager = pty::PTY_MANAGER.get(); manager && !manager->exists(transfer.old_session_id))
    return done(err("Session " + transfer.old_session_id + " not found"));

  const std::string id = "pane-transfer-" + std::to_string(next_transfer.fetch_add(1));
  {
    // Stored before the offer goes out, since the target's take can arrive on another thread
    // before emit_to returns.
    std::lock_guard lock(transfers_mutex);
    transfers.emplace(id, Waiting{transfer, std::move(done)});
  }
  // Never cancelled: once the transfer has ended, its expiry finds nothing.
  auto timer = std::make_shared<asio::steady_timer>(runtime::shared().workers().get_executor(), limit);
  // The handler's copy of the pointer keeps the timer alive after this function returns.
  // Destroying the timer earlier would cancel the wait and, as the error code is ignored, expire
  // the transfer at once.
  timer->async_wait([id, timer](const std::error_code&) { expire(id); });

  const nlohmann::json received{{"newSessionId", transfer.new_session_id},
                                {"oldSessionId", transfer.old_session_id},
                                {"paneData", transfer.pane_data},
                                {"paneId", transfer.pane_id},
                                {"sourceProjectId", transfer.source_project_id},
                                {"transferId", id}};
  if (auto sent = shell.emit_to(transfer.target_window, "pane-receive", received); !sent) {
    std::unique_lock lock(transfers_mutex);
    auto it = transfers.find(id);
    // The expiry may have ended the transfer already, or the target may have started on it; the
    // answer is then no longer this branch's to give.
    if (it == transfers.end() || it->second.stage != Stage::Offered) return;
    Waiting ended = remove(it);
    lock.unlock();
    ended.done(sent);
  }
}

Status take_transferred_pane(const std::string& caller, const std::string& transfer_id,
                             const std::string& session_id) {
  std::string old_id;
  {
    std::lock_guard lock(transfers_mutex);
    auto it = transfers.find(transfer_id);
    // A second take finds Taking or Taken and is refused, so only one take reaches the rename.
    if (it == transfers.end() || it->second.transfer.target_window != caller || it->second.stage != Stage::Offered)
      return not_waiting(transfer_id, caller);
    it->second.stage = Stage::Taking;
    old_id = it->second.transfer.old_session_id;
  }

  Status renamed = {};
  if (auto* manager = pty::PTY_MANAGER.get()) {
    if (session_id != old_id) renamed = manager->rename_session(old_id, session_id);
    if (renamed) manager->set_session_window(session_id, caller);
  }

  std::unique_lock lock(transfers_mutex);
  auto it = transfers.find(transfer_id);  // a transfer being taken stays in the table
  // With a 5000 ms limit, a rename begun at 4990 ms and done at 5010 ms finds expired set by the
  // timer; the session is given back and both the source and this caller get the timeout error.
  if (renamed && !it->second.expired) {
    it->second.stage = Stage::Taken;
    it->second.taken_as = session_id;
    return {};
  }
  Waiting ended = remove(it);
  lock.unlock();
  if (!renamed) {
    ended.done(renamed);
    return renamed;
  }
  give_back(ended.transfer, session_id);
  ended.done(too_late(ended.transfer));
  return too_late(ended.transfer);
}

Status finish_pane_transfer(shell::Shell& shell, const std::string& caller, const std::string& transfer_id,
                            bool inserted) {
  std::unique_lock lock(transfers_mutex);
  auto it = transfers.find(transfer_id);
  // Not inserted is accepted from Offered, as a refusal, and from Taken; inserted needs Taken.
  // During Taking both are turned away, because the taking call still relies on the entry.
  if (it == transfers.end() || it->second.transfer.target_window != caller || it->second.stage == Stage::Taking ||
      (inserted && it->second.stage != Stage::Taken))
    return not_waiting(transfer_id, caller);
  Waiting ended = remove(it);
  lock.unlock();

  const PaneTransfer& transfer = ended.transfer;
  if (!inserted) {
    if (ended.stage == Stage::Taken) give_back(transfer, ended.taken_as);
    ended.done(err("The window " + transfer.target_window + " could not take the pane"));
    return {};
  }
  const nlohmann::json removed{{"paneId", transfer.pane_id}, {"sourceProjectId", transfer.source_project_id}};
  // A failed send is only logged: the target already has the session and the pane, so the answer
  // stays a success.
  if (auto sent = shell.emit_to(transfer.source_window, "pane-remove", removed); !sent)
    log()->warn("[transfer_pane] Failed to emit pane-remove to {}: {}", transfer.source_window, sent.error());
  ended.done({});
  return {};
}

}  // namespace quillpane::windows
