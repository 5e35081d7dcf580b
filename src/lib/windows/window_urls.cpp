/*
 * Builds the relative address of each window's page by appending query parameters in a fixed
 * order. Optional parameters are left out when absent, while one that is present but empty still
 * appears with nothing after its "=". The ghost page sends its texts through
 * percent_encode_alphanumeric first.
 */
#include "lib/windows/window_urls.hpp"

namespace quillpane::windows {

std::string project_window_url(const std::string& project_id, bool temporary,
                               const std::optional<std::string>& worktree_id) {
  std::string url = "/?project=" + project_id;
  if (temporary) url += "&temporary=true";
  if (worktree_id) url += "&worktree=" + *worktree_id;
  return url;
}

// An empty list gives "/?projects="; {"a", "b"} gives "/?projects=a,b".
std::string group_window_url(const std::vector<std::string>& project_ids) {
  std::string url = "/?projects=";
  for (size_t i = 0; i < project_ids.size(); ++i) {
    if (i > 0) url += ',';
    url += project_ids[i];
  }
  return url;
}

std::string notes_window_url(const std::optional<std::string>& project_id) {
  return project_id ? "/?notes=true&project=" + *project_id : "/?notes=true";
}

std::string ghost_window_url(const GhostPage& page) {
  std::string url = "/?ghost=true&ghostName=" + percent_encode_alphanumeric(page.name) +
                    "&ghostIndex=" + std::to_string(page.index);
  if (page.color) url += "&ghostColor=" + percent_encode_alphanumeric(*page.color);
  if (page.theme) url += "&ghostTheme=" + percent_encode_alphanumeric(*page.theme);
  if (page.css_vars) url += "&ghostCssVars=" + percent_encode_alphanumeric(*page.css_vars);
  return url;
}

std::string percent_encode_alphanumeric(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and index
    // outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool alnum = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9');
    if (alnum) {
      out += c;
    } else {
      out += '%';
      // High half first: a space (0x20) becomes "%20", and the two UTF-8 bytes C3 A9 become
      // "%C3%A9".
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace quillpane::windows
