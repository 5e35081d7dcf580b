/*
 * Moves tab keys and terminal sessions to a window's label and records who held each before, so
 * that a failed build can be undone. The claims and moves come first and the undo, if needed,
 * last, on the same object. The registry and the session manager are globals that may be absent,
 * and each half is skipped without its own.
 */
#include "lib/windows/window_handover.hpp"

#include <algorithm>

#include "lib/registry.hpp"
#include "pty/manager.hpp"

namespace quillpane::windows {
namespace {

template <typename Changes>
bool recorded(const Changes& changes, const std::string& key) {
  return std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return c.key == key; });
}

}  // namespace

void Handover::claim(const std::string& key) {
  registry::ProjectRegistry* registry = registry::PROJECT_REGISTRY.get();
  if (!registry) return;
  // Only the first claim of a key knows the holder before this window.
  if (!recorded(claims_, key)) claims_.push_back({key, registry->get_owner(key)});
  registry->force_claim(key, label_);
}

void Handover::move_session(const std::string& session_id) {
  pty::PtyManager* manager = pty::PTY_MANAGER.get();
  if (!manager) return;
  if (!recorded(sessions_, session_id))
    sessions_.push_back({session_id, manager->get_session_window(session_id)});
  manager->set_session_window(session_id, label_);
}

void Handover::undo() {
  if (registry::ProjectRegistry* registry = registry::PROJECT_REGISTRY.get()) {
    for (const auto& claim : claims_) {
      // A key that another window has taken since is no longer the label's to release, so it stays
      // there.
      if (!registry->release(claim.key, label_)) continue;
      if (claim.previous && *claim.previous != label_) (void)registry->try_claim(claim.key, *claim.previous);
    }
  }
  if (pty::PtyManager* manager = pty::PTY_MANAGER.get()) {
    for (const auto& session : sessions_) {
      if (manager->get_session_window(session.key) != label_) continue;
      if (session.previous && *session.previous != label_)
        manager->set_session_window(session.key, *session.previous);
    }
  }
  // With both lists empty, a second undo does nothing.
  claims_.clear();
  sessions_.clear();
}

}  // namespace quillpane::windows
