/*
 * Decides whether a window may call a plugin command by two separate tests: the full command name
 * must be in a fixed table, and the window label must match one of a few patterns. The tests are
 * not linked, so a granted command is open to every window that matches a pattern. The facility
 * lists are flattened on first use into full names, held both as a vector in table order and as a
 * hash set for lookups, and do not change afterwards.
 */
#include "shell/plugins/permissions.hpp"

#include <array>
#include <unordered_set>

namespace quillpane::shell::plugins {
namespace {

constexpr std::array<std::string_view, 4> kWindowPatterns = {"main", "group-*", "notes-*", "project-*"};

struct Facility {
  std::string_view name;
  std::vector<std::string_view> commands;
};

// A name listed here is only permitted; it still needs a handler elsewhere to do anything. A new
// handler in turn stays refused until its name is added here.
const std::vector<Facility>& facilities() {
  static const std::vector<Facility> f = {
      {"app", {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener", "shell_version"}},
      // Granted twice by two default sets; the second grant changes nothing.
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                "set_text", "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
                  "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
                  "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
                  "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
                  "primary_monitor", "scale_factor", "theme", "title", "hide", "show", "set_position", "set_title",
                  "set_ignore_cursor_events"}},
      {"dialog", {"ask", "confirm", "message", "save", "open"}},
      {"process", {"exit", "restart"}},
      {"shell", {"open"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
  };
  return f;
}

struct Table {
  std::vector<std::string> names;
  std::unordered_set<std::string> granted;
};

const Table& table() {
  static const Table t = [] {
    Table t;
    for (const auto& f : facilities())
      for (auto c : f.commands) {
        // Facility "path" with command "join" becomes "plugin:path|join", which must equal the
        // handler's key character for character.
        std::string name = "plugin:" + std::string(f.name) + "|" + std::string(c);
        t.granted.insert(name);
        // The move comes after the insert because it leaves name without a usable value.
        t.names.push_back(std::move(name));
      }
    return t;
  }();
  return t;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point: linear for patterns with one `*`.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  // With "*-a" and "x-b-a", the first "-" matches but "a" then fails on "b"; the star takes one
  // more character at a time until the last "-a" fits.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Text is used up here, so the pattern must be too. "project-*" accepts "project-", as a star
  // may stand for nothing, while "main" refuses "main2" in the loop.
  return p == pattern.size();
}

bool allowed(std::string_view window_label, std::string_view command) {
  if (!table().granted.count(std::string(command))) return false;
  for (auto pattern : kWindowPatterns)
    if (glob_match(pattern, window_label)) return true;
  return false;
}

const std::vector<std::string>& granted_commands() { return table().names; }

}  // namespace quillpane::shell::plugins
