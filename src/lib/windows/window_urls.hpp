#pragma once
// The page each kind of window loads: the query string selects the view.
// Project, group and notes queries carry their ids as they are; the ghost
// window's texts are percent-encoded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::windows {

// "/?project={}", then "&temporary=true", then "&worktree={}".
std::string project_window_url(const std::string& project_id, bool temporary,
                               const std::optional<std::string>& worktree_id);
// "/?projects={}" with the ids joined by ",".
std::string group_window_url(const std::vector<std::string>& project_ids);
// "/?notes=true", or "/?notes=true&project={}".
std::string notes_window_url(const std::optional<std::string>& project_id);

struct GhostPage {
  std::string name;
  uint32_t index = 0;
  std::optional<std::string> color;
  std::optional<std::string> theme;
  std::optional<std::string> css_vars;
};
// "/?ghost=true&ghostName={}&ghostIndex={}" then the given optional values.
std::string ghost_window_url(const GhostPage& page);

// Every byte but an ASCII letter or digit as "%XX" (upper-case hex).
std::string percent_encode_alphanumeric(std::string_view text);

}  // namespace quillpane::windows
