/*
 * Gets a label, creates the window under it, and only then sets position and mouse handling, which
 * are addressed by that label; teardown starts from the same label.
 */
#include "lib/windows/ghost_window.hpp"

#include "lib/windows/cursor_follow.hpp"
#include "lib/windows/window_creation.hpp"
#include "lib/windows/window_labels.hpp"

namespace quillpane::windows {

Result<std::string> create_ghost_window(shell::Shell& shell, const GhostWindowRequest& request) {
  const std::string label = new_window_label(shell, ghost_window_label);
  shell::WindowOptions options;
  options.label = label;
  options.url = ghost_window_url(request.page);
  options.title = "";
  options.inner_size = {request.width, request.height};
  options.decorations = false;
  options.resizable = false;
  options.transparent = true;
  options.opaque_margin = kGhostMargin;
  options.always_on_top = true;
  options.focus = false;
  options.visible = true;
  TRY(shell.create_window(options));
  if (shell.window_exists(label)) {
    (void)shell.set_position(label, {to_i32_saturating(request.x), to_i32_saturating(request.y)});
    (void)shell.set_ignore_cursor_events(label, true);
  }
  return label;
}

Status destroy_ghost_window(shell::Shell& shell, const std::string& label) {
  // Done before the window check, so the follow also ends for a window already gone.
  stop_cursor_follow(label);
  if (!shell.window_exists(label)) return {};
  // The task can run after this call returns, so it copies the label; the shell is held by
  // reference and must outlive it.
  shell.post_to_main([&shell, label] { (void)shell.destroy_window(label); });
  return {};
}

}  // namespace quillpane::windows
