/*
 * Turns the open windows into saved sessions at exit and replaces the stored set in one call. The
 * label decides a window's kind and whether it is saved at all, the project registry supplies its
 * tab order, and the shell supplies its geometry.
 */
#include "lib/windows/quit_snapshot.hpp"

#include <vector>

#include "db/database.hpp"
#include "base/logging.hpp"
#include "lib/registry.hpp"
#include "lib/windows/window_labels.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib"); }

std::optional<std::string> saved_type(const std::string& label) {
  // Kinds not listed here yield nothing, which keeps their windows out of the snapshot.
  switch (window_kind(label)) {
    case WindowKind::Main: return "main";
    case WindowKind::Project: return "dedicated";
    case WindowKind::Group: return "group";
    default: return std::nullopt;
  }
}

}  // namespace

std::atomic<bool> APP_QUITTING{false};

void on_exit_requested(shell::Shell& shell) {
  APP_QUITTING.store(true, std::memory_order_release);
  save_all_window_sessions(shell);
}

void save_all_window_sessions(shell::Shell& shell) {
  // An exit before setup opened the store has nothing to save into.
  if (!db::DATABASE.is_set()) return;
  std::vector<config::sessions::WindowSession> sessions;
  for (const auto& label : shell.window_labels())
    if (auto session = snapshot_window_session(shell, label)) sessions.push_back(std::move(*session));
  // Called even when the list is empty; a failure is only logged, so it does not stop the exit.
  if (auto saved = config::sessions::replace_all_sessions(sessions); !saved)
    log()->error("Failed to save window sessions on quit: {}", saved.error());
  else
    log()->info("Saved {} window session(s) on quit", sessions.size());
}

std::optional<config::sessions::WindowSession> snapshot_window_session(shell::Shell& shell,
                                                                       const std::string& label) {
  auto type = saved_type(label);
  if (!type) return std::nullopt;
  std::vector<std::string> keys;
  // Without a registry the keys stay empty, and only the main window passes the next check.
  if (auto* registry = registry::PROJECT_REGISTRY.get()) keys = registry->get_tab_order_for_window(label);
  if (*type != "main" && keys.empty()) return std::nullopt;

  config::sessions::WindowSession session;
  session.window_label = label;
  session.window_type = std::move(*type);
  session.project_ids = std::move(keys);
  if (auto position = shell.outer_position(label)) {
    session.x = position->x;
    session.y = position->y;
  }
  if (auto size = shell.outer_size(label)) {
    session.width = size->width;
    session.height = size->height;
  } else {
    // With no size to read, the window is saved as 1200 by 800; an unreadable position or
    // maximized state leaves those fields at their defaults.
    session.width = 1200;
    session.height = 800;
  }
  if (auto maximized = shell.is_maximized(label)) session.is_maximized = *maximized;
  return session;
}

}  // namespace quillpane::windows
