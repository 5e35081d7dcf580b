/*
 * Builds project, group and notes windows. For tab windows the order matters: make an unused
 * label, record the tab claims and sessions under it, then ask the shell for the window. One
 * Handover object lives through the whole call, because a failed build must undo exactly what was
 * claimed before it. Notes windows claim nothing, so they go straight from label to build.
 */
#include "lib/windows/window_creation.hpp"

#include <cmath>
#include <limits>

#include "lib/context/context.hpp"
#include "lib/windows/window_handover.hpp"
#include "lib/windows/window_labels.hpp"
#include "lib/windows/window_urls.hpp"

namespace quillpane::windows {
namespace {

std::string titled(const std::string& name) { return name + " - " + context::kProductName; }

shell::WindowOptions tab_window(std::string label, std::string url, std::string title) {
  shell::WindowOptions options;
  options.label = std::move(label);
  options.url = std::move(url);
  options.title = std::move(title);
  options.inner_size = {1200, 800};
  options.min_inner_size = shell::LogicalSize{800, 600};
  options.resizable = true;
  return options;
}

void hand_over_sessions(Handover& handover, const std::optional<std::vector<std::string>>& session_ids) {
  if (!session_ids) return;
  for (const auto& id : *session_ids) handover.move_session(id);
}

}  // namespace

int32_t to_i32_saturating(double value) {
  // The checks come before the cast because converting a NaN or an out-of-range double to int32_t
  // is undefined behaviour. For example, 1e12 meets the upper bound and gives 2147483647, while
  // 100.9 passes both bounds and gives 100.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(truncated);
}

Result<std::string> create_project_window(shell::Shell& shell, const ProjectWindowRequest& request) {
  const std::string label = new_window_label(
      shell, [&](uint64_t stamp) { return project_window_label(request.project_id, stamp); });
  Handover handover(label);
  // The tab key is the worktree when there is one, else the project: project "abc" with worktree
  // "wt-1" claims only "wt-1".
  handover.claim(request.worktree_id.value_or(request.project_id));
  hand_over_sessions(handover, request.session_ids);

  // Both coordinates are needed: with x alone the window is built visible and is not moved.
  const bool placed = request.x && request.y;
  auto options = tab_window(
      label, project_window_url(request.project_id, request.is_temporary.value_or(false), request.worktree_id),
      titled(request.project_name));
  options.visible = !placed;
  // A window placed under the pointer comes up during a drag: the keyboard stays
  // with the window the drag began in, which hears its Escape.
  if (placed) options.focus = false;
  if (auto built = shell.create_window(options); !built) {
    handover.undo();
    return err(built.error());
  }
  // Stays hidden: the caller shows it (a cursor follow shows it at its first position).
  if (placed && shell.window_exists(label))
    (void)shell.set_position(label, {to_i32_saturating(*request.x), to_i32_saturating(*request.y)});
  // The label is returned even when the move failed, since its result is dropped.
  return label;
}

Status create_group_window(shell::Shell& shell, const std::vector<std::string>& project_ids,
                           const std::string& group_name,
                           const std::optional<std::vector<std::string>>& session_ids) {
  if (project_ids.empty()) return err("No project IDs provided");
  const std::string label = new_window_label(shell, group_window_label);
  Handover handover(label);
  // Each project becomes a tab of this one window, taken by force from whichever window held it.
  for (const auto& id : project_ids) handover.claim(id);
  hand_over_sessions(handover, session_ids);
  if (auto built = shell.create_window(tab_window(label, group_window_url(project_ids), titled(group_name)));
      !built) {
    handover.undo();
    return built;
  }
  return {};
}

Result<std::string> create_notes_window(shell::Shell& shell, const std::optional<std::string>& project_id) {
  const std::string label = new_window_label(shell, notes_window_label);
  shell::WindowOptions options;
  options.label = label;
  options.url = notes_window_url(project_id);
  options.title = std::string("Notes - ") + context::kProductName;
  options.inner_size = {960, 540};
  options.min_inner_size = shell::LogicalSize{400, 300};
  options.resizable = true;
  TRY(shell.create_window(options));
  return label;
}

}  // namespace quillpane::windows
