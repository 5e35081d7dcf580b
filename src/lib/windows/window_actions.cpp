/*
 * Carries out commands on windows that are already open, each addressed by its label through the
 * shell passed in; no state is kept between calls. Tab navigation sends its event first and then
 * goes through the same focus step as a plain focus request. The hit test walks the windows from
 * the top down and stops at the first match.
 */
#include "lib/windows/window_actions.hpp"

#include "base/logging.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib::commands"); }

}  // namespace

Status close_window(shell::Shell& shell, const std::string& caller) {
  if (caller == "main" && shell.window_labels().size() <= 1) return {};
  log()->debug("[close_window] Destroying window {}", caller);
  // Not from inside the call: the page that asked is still being answered.
  shell.post_to_main([&shell, caller] { (void)shell.destroy_window(caller); });
  return {};
}

Status focus_window(shell::Shell& shell, const std::string& label) {
  if (!shell.window_exists(label)) return {};
  return shell.focus(label);
}

Status navigate_to_tab(shell::Shell& shell, const std::string& label, const std::string& tab_id) {
  TRY(shell.emit_to(label, "tab-activate", {{"tabId", tab_id}}));
  return focus_window(shell, label);
}

Result<std::optional<std::string>> window_at_position(shell::Shell& shell, double x, double y,
                                                      const std::string& exclude) {
  for (const auto& label : shell.window_labels_topmost_first()) {
    if (label == exclude) continue;
    // A failed visibility query does not rule the window out: only a definite "not visible" skips
    // it.
    if (auto visible = shell.is_visible(label); visible && !*visible) continue;
    auto position = TRY(shell.outer_position(label));
    auto size = TRY(shell.outer_size(label));
    const double left = position.x;
    const double top = position.y;
    if (left <= x && x <= left + size.width && top <= y && y <= top + size.height)
      return std::optional<std::string>(label);
  }
  return std::optional<std::string>();
}

}  // namespace quillpane::windows
