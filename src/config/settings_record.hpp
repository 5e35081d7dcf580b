#pragma once
// The application settings document: 24 keys, each with a default.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::config::settings {

std::string default_view_mode();
std::string default_expanded_detail_mode();
std::string default_font_family();
std::string default_theme();
std::string default_shift_enter_mode();
std::string default_git_indicator_mode();
std::string default_auto_update_mode();

// Default-constructed, it is the record default (keybindings an empty object);
// a reader fills absent keys with their key defaults (keybindings null).
struct SettingsData {
  std::string project_view_mode = default_view_mode();
  std::string expanded_detail_mode = default_expanded_detail_mode();
  std::optional<std::string> preferred_editor;
  uint32_t terminal_font_size = 13;
  std::string terminal_font_family = default_font_family();
  std::string theme = default_theme();
  std::optional<std::string> secondary_theme;
  std::optional<std::string> shell_path;
  uint32_t sidebar_width = 304;
  std::vector<std::string> sidebar_section_order;
  nlohmann::json sidebar_section_sizes;  // null
  nlohmann::json keybindings = nlohmann::json::object();
  std::optional<std::string> default_project_root;
  std::optional<std::string> terms_accepted_at;
  bool cross_window_tab_numbering = true;
  uint32_t inactive_pane_opacity = 50;
  bool click_through_focus = true;
  std::string shift_enter_mode = default_shift_enter_mode();
  double agent_idle_timeout_seconds = 2.0;
  std::string git_indicator_mode = default_git_indicator_mode();
  std::string auto_update_mode = default_auto_update_mode();
  std::optional<std::string> last_seen_version;
  bool labs_worktrees = false;
  double ui_scale = 1.0;

  bool operator==(const SettingsData&) const = default;
};

// All 24 keys in their fixed order, absent optional texts as null.
void to_json(nlohmann::ordered_json& out, const SettingsData& settings);

// The reading rules: an object; absent keys take their key defaults; null only
// for the optional texts and the two JSON values; any value of the wrong type
// makes the whole input unreadable; other keys are ignored.
Result<SettingsData> settings_from_json(const nlohmann::json& value);

// Stored text: as settings_from_json, and one of the 24 keys given twice is
// unreadable too.
Result<SettingsData> settings_from_text(std::string_view text);

}  // namespace quillpane::config::settings
