#pragma once
// Saved window sessions, one row of table `window_sessions` per window label.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillpane::config::sessions {

struct WindowSession {
  std::string window_label;
  std::string window_type;               // "main", "dedicated" or "group"
  std::vector<std::string> project_ids;  // tab keys in tab order
  std::optional<std::string> active_project_id;
  std::optional<int32_t> x;
  std::optional<int32_t> y;
  uint32_t width = 1200;
  uint32_t height = 800;
  bool is_maximized = false;
  bool operator==(const WindowSession&) const = default;
};

// Inserts or replaces the row of the session's label.
Status save_session(const WindowSession& session);

// Every readable row; never fails (unreadable rows are skipped).
std::vector<WindowSession> load_sessions();

// Succeeds also when no row has the label.
Status delete_session(const std::string& window_label);

// Clears the table, then inserts the sessions in order; the first failing
// insert ends it, leaving the sessions inserted before.
Status replace_all_sessions(const std::vector<WindowSession>& sessions);

}  // namespace quillpane::config::sessions
