/*
 * Brings saved windows back at start. The main window must already be open and only has its
 * geometry set, while other entries become new windows holding the tabs that are still valid.
 * Valid tab keys and monitors are read once before the loop, so all entries are judged against the
 * same picture. Entries are handled in load order, and a tab saved in two windows ends up with the
 * later one that could be built. Saved positions pass through validated_position, which keeps a
 * window from opening on a monitor that is gone.
 */
#include "lib/windows/session_restore.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>

#include "config/project_storage.hpp"
#include "config/sessions.hpp"
#include "lib/context/context.hpp"
#include "base/logging.hpp"
#include "lib/windows/window_handover.hpp"
#include "lib/windows/window_urls.hpp"
#include "worktree/records.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib"); }

// Used when a tab window has no full saved position, and when no monitors are reported.
constexpr shell::PhysicalPosition kDefaultPosition{100, 100};

// Limits instead of wrapping: 2147483647 + 100 stays 2147483647, where a bare cast would give a
// large negative coordinate.
int32_t clamp_to_i32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Tabs that may be reopened: projects that are not temporary, and the
// worktrees of those projects (worktree id → project id).
struct ValidTabKeys {
  std::set<std::string> projects;
  std::unordered_map<std::string, std::string> worktrees;

  bool contains(const std::string& key) const { return projects.count(key) || worktrees.count(key); }
  // Returns a reference to the map's value or to key itself, so key must outlive the result. A key
  // that is no known worktree is taken for a project id without a check.
  const std::string& project_of(const std::string& key) const {
    auto it = worktrees.find(key);
    return it == worktrees.end() ? key : it->second;
  }
};

ValidTabKeys read_valid_tab_keys() {
  ValidTabKeys valid;
  auto projects = config::storage::list();
  // If the projects cannot be listed, the set stays empty: no tab window is reopened, but the main
  // window still is.
  if (!projects) return valid;
  for (const auto& project : *projects) {
    // Skipping here also leaves out the project's worktrees, which are read further down.
    if (project.is_temporary.value_or(false)) continue;
    valid.projects.insert(project.id);
    auto worktrees = worktree::db_list(project.id);
    // A failed read costs only this project's worktrees; the project itself stays valid.
    if (!worktrees) continue;
    for (const auto& record : *worktrees) valid.worktrees.insert_or_assign(record.id, project.id);
  }
  return valid;
}

// Expects at least one key. One key gives a project URL, with the worktree added if it is one.
// Several keys give a group URL in which worktrees are replaced by their projects and repeats are
// kept: p2, w1, p2 with w1 in p1 becomes p2, p1, p2.
std::string restored_url(const std::vector<std::string>& keys, const ValidTabKeys& valid) {
  if (keys.size() == 1) {
    const std::string& key = keys.front();
    if (valid.worktrees.count(key)) return project_window_url(valid.project_of(key), false, key);
    return project_window_url(key, false, std::nullopt);
  }
  std::vector<std::string> projects;
  for (const auto& key : keys) projects.push_back(valid.project_of(key));
  return group_window_url(projects);
}

// The scale of the monitor under a physical point (the first monitor's, else 1).
double scale_at(shell::PhysicalPosition point, const std::vector<shell::Monitor>& monitors) {
  for (const auto& m : monitors) {
    // 64-bit, so that adding the width or height cannot overflow.
    const int64_t left = m.position.x;
    const int64_t top = m.position.y;
    if (left <= point.x && point.x < left + m.size.width && top <= point.y && point.y < top + m.size.height)
      return m.scale_factor > 0 ? m.scale_factor : 1.0;
  }
  // The result is above zero on all paths, which restore_tab_window needs because it divides by
  // it.
  return monitors.empty() || monitors.front().scale_factor <= 0 ? 1.0 : monitors.front().scale_factor;
}

void restore_main_window(shell::Shell& shell, const config::sessions::WindowSession& session,
                         const std::vector<shell::Monitor>& monitors) {
  if (!shell.window_exists("main")) return;
  // Both coordinates are needed. With one missing the window stays where it is, but the saved size
  // is still applied.
  if (session.x && session.y)
    (void)shell.set_position("main",
                             validated_position(*session.x, *session.y, session.width, session.height, monitors));
  // The saved size is the outer one: applied as such, the window keeps its
  // size from one start to the next.
  (void)shell.set_outer_size("main", {session.width, session.height});
  // Last, so that the saved position and size are set before the window is maximized.
  if (session.is_maximized) (void)shell.maximize("main");
}

void restore_tab_window(shell::Shell& shell, const config::sessions::WindowSession& session,
                        const ValidTabKeys& valid, const std::vector<shell::Monitor>& monitors) {
  // Keeps the saved order and any repeats.
  std::vector<std::string> keys;
  for (const auto& key : session.project_ids)
    if (valid.contains(key)) keys.push_back(key);
  // With no valid tab left, neither a window nor a claim is made.
  if (keys.empty()) return;

  const std::string& label = session.window_label;
  // The tabs are claimed before the window is built, so they already belong to its label when it
  // appears. If building fails, undo gives the claims back.
  Handover handover(label);
  for (const auto& key : keys) handover.claim(key);

  const shell::PhysicalPosition position =
      session.x && session.y ? validated_position(*session.x, *session.y, session.width, session.height, monitors)
                             : kDefaultPosition;
  // Taken at the position really used, not the saved one, since the fallback may lie on another
  // monitor.
  const double scale = scale_at(position, monitors);
  shell::WindowOptions options;
  options.label = label;
  options.url = restored_url(keys, valid);
  options.title = context::kProductName;
  // Options take logical units while the saved size is physical: 1000 by 760 at scale 2 becomes
  // 500 by 380. The exact outer size is set once the window exists.
  options.inner_size = {session.width / scale, session.height / scale};
  options.position = position;
  if (auto built = shell.create_window(options); !built) {
    log()->error("Failed to restore window '{}': {}", label, built.error());
    handover.undo();
    return;
  }
  (void)shell.set_outer_size(label, {session.width, session.height});
  if (session.is_maximized) (void)shell.maximize(label);
  log()->info("Restored window '{}' with {} tab(s)", label, keys.size());
}

}  // namespace

shell::PhysicalPosition validated_position(int32_t x, int32_t y, uint32_t width, uint32_t height,
                                           const std::vector<shell::Monitor>& monitors) {
  if (monitors.empty()) return kDefaultPosition;
  // 64-bit: a saved corner near the end of the range plus half a size
  // overflows 32 bits.
  const int64_t cx = int64_t{x} + width / 2;
  const int64_t cy = int64_t{y} + height / 2;
  // Left and top edges count as inside, right and bottom as outside, so side-by-side monitors do
  // not both match. With one monitor spanning 0 to 1920 and the next starting at 1920, a centre at
  // 1920 belongs to the second.
  for (const auto& m : monitors) {
    const int64_t left = m.position.x;
    const int64_t top = m.position.y;
    if (left <= cx && cx < left + m.size.width && top <= cy && cy < top + m.size.height) return {x, y};
  }
  const auto& first = monitors.front().position;
  // A first monitor at (-1920, 40) gives (-1820, 140).
  return {clamp_to_i32(int64_t{first.x} + 100), clamp_to_i32(int64_t{first.y} + 100)};
}

void restore_window_sessions(shell::Shell& shell) {
  const auto sessions = config::sessions::load_sessions();
  if (sessions.empty()) return;
  const ValidTabKeys valid = read_valid_tab_keys();
  const auto monitors = shell.monitors();
  for (const auto& session : sessions) {
    // The saved type decides, not the label. Any type other than "main" is treated as a tab
    // window.
    if (session.window_type == "main") restore_main_window(shell, session, monitors);
    else restore_tab_window(shell, session, valid, monitors);
  }
}

}  // namespace quillpane::windows
