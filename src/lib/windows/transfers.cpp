/*
 * Moves a tab to another window in a fixed order: find the source, claim the tab, hand over its
 * terminal sessions, notify both windows and focus the target. The tab key is the worktree id if
 * there is one, else the project id. A missing terminal manager is passed over, and a missing
 * registry matters only when the source has to be looked up.
 */
#include "lib/windows/transfers.hpp"

#include "base/logging.hpp"
#include "lib/registry.hpp"
#include "lib/registry_queries.hpp"
#include "pty/manager.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib::commands"); }

// How an optional id reads in the trace: Some("id") or None.
std::string optional_text(const std::optional<std::string>& value) {
  // dump adds the quotes and escapes special characters.
  return value ? "Some(" + nlohmann::json(*value).dump() + ")" : "None";
}

}  // namespace

Status transfer_tab_to_window(shell::Shell& shell, const TabTransfer& transfer) {
  const std::string& key = transfer.worktree_id ? *transfer.worktree_id : transfer.project_id;
  auto* registry = registry::PROJECT_REGISTRY.get();
  std::string source;
  if (transfer.source_window) {
    source = *transfer.source_window;
  } else {
    if (!registry) return err(registry::kRegistryNotInitialized);
    auto owner = registry->get_owner(key);
    if (!owner) return err("No owner found for tab key " + key);
    source = std::move(*owner);
  }
  const std::string& target = transfer.target_window;
  log()->debug("[transfer_tab_to_window] project={} worktree={} from={} to={}", transfer.project_id,
               optional_text(transfer.worktree_id), source, target);

  // Must follow the owner lookup above, which would otherwise return the target as the source.
  if (registry) {
    registry->force_claim(key, target);
    log()->debug("[transfer_tab_to_window] Registry updated for key={}", key);
  }

  if (auto* manager = pty::PTY_MANAGER.get()) {
    if (transfer.session_ids) {
      // Listed ids move whichever window holds them, and an empty list moves nothing.
      for (const auto& id : *transfer.session_ids) manager->set_session_window(id, target);
    } else {
      for (const auto& id : manager->get_sessions_for_window(source))
        if (id.starts_with(key)) manager->set_session_window(id, target);
    }
  }

  nlohmann::json tab{{"projectId", transfer.project_id}};
  if (transfer.worktree_id) tab["worktreeId"] = *transfer.worktree_id;

  log()->debug("[transfer_tab_to_window] Emitting tab-receive to {}", target);
  // The target is told first. If that fails, the function returns here and the source is not asked
  // to close its tab.
  TRY(shell.emit_to(target, "tab-receive", tab));
  log()->debug("[transfer_tab_to_window] Emitting tab-close to {}", source);
  if (auto sent = shell.emit_to(source, "tab-close", tab); !sent)
    log()->warn("[transfer_tab_to_window] Failed to emit tab-close to {}: {}", source, sent.error());

  // A target that is not open is no error; it just gets no focus.
  if (shell.window_exists(target))
    if (auto focused = shell.focus(target); !focused)
      log()->warn("[transfer_tab_to_window] Failed to focus target window: {}", focused.error());
  log()->debug("[transfer_tab_to_window] Done");
  return {};
}

}  // namespace quillpane::windows
