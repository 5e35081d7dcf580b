#include "lib/windows/window_lifecycle.hpp"

#include <algorithm>

#include "config/project_storage.hpp"
#include "config/sessions.hpp"
#include "db/database.hpp"
#include "base/logging.hpp"
#include "lib/windows/quit_snapshot.hpp"
#include "lib/registry.hpp"
#include "base/runtime.hpp"
#include "lib/windows/window_labels.hpp"
#include "pty/manager.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib"); }

nlohmann::json change_source(const std::string& label) { return {{"source", label}}; }

}  // namespace

void on_window_event(shell::Shell& shell, const shell::WindowEvent& event) {
  if (event.kind == shell::WindowEventKind::Destroyed) on_window_destroyed(shell, event.label);
}

void on_window_destroyed(shell::Shell& shell, const std::string& label) {
  std::vector<std::string> released;
  if (auto* registry = registry::PROJECT_REGISTRY.get()) released = registry->release_all_for_window(label);

  if (holds_tabs(label)) (void)shell.emit("tab-order-changed", change_source(label));

  if (!released.empty())
    runtime::shared().spawn([&shell, label, released = std::move(released)] {
      delete_temporary_projects(shell, label, released);
    });

  const bool quitting = APP_QUITTING.load(std::memory_order_acquire);
  // The store opens during setup; a window can only go before that in tests.
  if (!quitting && db::DATABASE.is_set()) {
    if (auto deleted = config::sessions::delete_session(label); !deleted)
      log()->warn("Failed to delete window session {}: {}", label, deleted.error());
  }

  runtime::shared().spawn([label] { kill_window_sessions(label); });

  // A window destroyed by a command, not by its frame, can be the last one:
  // the application then ends as it does when the last window is closed.
  if (!quitting && shell.window_labels().empty()) shell.request_exit(0);
}

void delete_temporary_projects(shell::Shell& shell, const std::string& label,
                               const std::vector<std::string>& released_keys) {
  if (!db::DATABASE.is_set()) return;
  auto listed = config::storage::list();
  const std::vector<config::ProjectConfig> projects =
      listed ? std::move(listed).value() : std::vector<config::ProjectConfig>{};
  bool attempted = false;
  for (const auto& key : released_keys) {
    auto it = std::find_if(projects.begin(), projects.end(), [&](const auto& p) { return p.id == key; });
    if (it == projects.end() || !it->is_temporary.value_or(false)) continue;
    if (auto removed = config::storage::remove(key); !removed)
      log()->warn("Failed to delete temp project {}: {}", key, removed.error());
    attempted = true;
  }
  if (!attempted) return;
  if (auto sent = shell.emit("projects-changed", change_source(label)); !sent)
    log()->warn("Failed to emit projects-changed: {}", sent.error());
}

void kill_window_sessions(const std::string& label) {
  pty::PtyManager* manager = pty::PTY_MANAGER.get();
  if (!manager) return;
  // Killed as the window's own: a session moved to another window since it
  // was listed stays alive.
  for (const auto& id : manager->get_sessions_for_window(label))
    if (auto killed = manager->kill(id, label); !killed)
      log()->warn("Failed to kill orphaned PTY session {}: {}", id, killed.error());
}

}  // namespace quillpane::windows
