/*
 * Converts the settings record to and from JSON. Stored text first passes a parse that refuses
 * repeated known keys, then goes through the same field-by-field reading as JSON that arrives
 * already parsed. Writing emits the whole record in a fixed order. The key names appear in three
 * places, the key table, the writer and the reader, and these must stay in step when a setting is
 * added or renamed.
 */
#include "config/settings_record.hpp"

#include <array>
#include <string_view>

#include "config/field_reader.hpp"
#include "config/json_text.hpp"

namespace quillpane::config::settings {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Consulted just for the repeat check. A key that is read below but left out here could be given
// twice without the text being refused. The array size must follow the number of names: too small
// does not compile, too large adds empty names.
constexpr std::array<std::string_view, 24> kKeys = {
    "projectViewMode",       "expandedDetailMode",      "preferredEditor",   "terminalFontSize",
    "terminalFontFamily",    "theme",                   "secondaryTheme",    "shellPath",
    "sidebarWidth",          "sidebarSectionOrder",     "sidebarSectionSizes", "keybindings",
    "defaultProjectRoot",    "termsAcceptedAt",         "crossWindowTabNumbering", "inactivePaneOpacity",
    "clickThroughFocus",     "shiftEnterMode",          "agentIdleTimeoutSeconds", "gitIndicatorMode",
    "autoUpdateMode",        "lastSeenVersion",         "labsWorktrees",     "uiScale"};

bool is_settings_key(const std::string& key) {
  for (auto named : kKeys)
    if (named == key) return true;
  return false;
}

// Both arms are wrapped in ordered_json because the conditional operator needs one common type. An
// absent text therefore becomes an explicit null, and the key stays in the output.
ordered_json optional_text(const std::optional<std::string>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

}  // namespace

std::string default_view_mode() { return "expanded"; }
std::string default_expanded_detail_mode() { return "worktrees"; }
std::string default_font_family() { return R"("SF Mono", "Monaco", "Inconsolata", "Fira Code", monospace)"; }
std::string default_theme() { return "catppuccin-mocha"; }
std::string default_shift_enter_mode() { return "newline"; }
std::string default_git_indicator_mode() { return "all"; }
std::string default_auto_update_mode() { return "startup"; }

// ordered_json keeps insertion order, so the order of these assignments is the key order of the
// stored text. Moving a line changes the output even though the values stay the same.
void to_json(ordered_json& out, const SettingsData& s) {
  out = ordered_json::object();
  out["projectViewMode"] = s.project_view_mode;
  out["expandedDetailMode"] = s.expanded_detail_mode;
  out["preferredEditor"] = optional_text(s.preferred_editor);
  out["terminalFontSize"] = s.terminal_font_size;
  out["terminalFontFamily"] = s.terminal_font_family;
  out["theme"] = s.theme;
  out["secondaryTheme"] = optional_text(s.secondary_theme);
  out["shellPath"] = optional_text(s.shell_path);
  out["sidebarWidth"] = s.sidebar_width;
  out["sidebarSectionOrder"] = s.sidebar_section_order;
  out["sidebarSectionSizes"] = s.sidebar_section_sizes;
  out["keybindings"] = s.keybindings;
  out["defaultProjectRoot"] = optional_text(s.default_project_root);
  out["termsAcceptedAt"] = optional_text(s.terms_accepted_at);
  out["crossWindowTabNumbering"] = s.cross_window_tab_numbering;
  out["inactivePaneOpacity"] = s.inactive_pane_opacity;
  out["clickThroughFocus"] = s.click_through_focus;
  out["shiftEnterMode"] = s.shift_enter_mode;
  out["agentIdleTimeoutSeconds"] = s.agent_idle_timeout_seconds;
  out["gitIndicatorMode"] = s.git_indicator_mode;
  out["autoUpdateMode"] = s.auto_update_mode;
  out["lastSeenVersion"] = optional_text(s.last_seen_version);
  out["labsWorktrees"] = s.labs_worktrees;
  out["uiScale"] = s.ui_scale;
}

// Starts from a default record and lets the collector overwrite the fields that are present, so an
// absent key keeps what the member held before. Failures are gathered in the collector and checked
// once after the last field; a half-filled record is not returned.
Result<SettingsData> settings_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct SettingsData"));
  SettingsData s;
  s.keybindings = nullptr;  // the key default differs from the record default
  fields::Collector in(value);
  in.defaulted("projectViewMode", s.project_view_mode, fields::string);
  in.defaulted("expandedDetailMode", s.expanded_detail_mode, fields::string);
  in.optional("preferredEditor", s.preferred_editor, fields::string);
  // The u32 reader takes integers from 0 to 4294967295. A fraction such as 13.5 is refused instead
  // of rounded.
  in.defaulted("terminalFontSize", s.terminal_font_size, fields::u32);
  in.defaulted("terminalFontFamily", s.terminal_font_family, fields::string);
  in.defaulted("theme", s.theme, fields::string);
  in.optional("secondaryTheme", s.secondary_theme, fields::string);
  in.optional("shellPath", s.shell_path, fields::string);
  in.defaulted("sidebarWidth", s.sidebar_width, fields::u32);
  in.defaulted("sidebarSectionOrder", s.sidebar_section_order, fields::string_list);
  // Any JSON value is accepted here, null included, so the shape of this value is left to whoever
  // uses it.
  in.defaulted("sidebarSectionSizes", s.sidebar_section_sizes, fields::any);
  in.defaulted("keybindings", s.keybindings, fields::any);
  in.optional("defaultProjectRoot", s.default_project_root, fields::string);
  in.optional("termsAcceptedAt", s.terms_accepted_at, fields::string);
  in.defaulted("crossWindowTabNumbering", s.cross_window_tab_numbering, fields::boolean);
  in.defaulted("inactivePaneOpacity", s.inactive_pane_opacity, fields::u32);
  in.defaulted("clickThroughFocus", s.click_through_focus, fields::boolean);
  in.defaulted("shiftEnterMode", s.shift_enter_mode, fields::string);
  // Whole numbers are accepted as well: 3 reads as 3.0.
  in.defaulted("agentIdleTimeoutSeconds", s.agent_idle_timeout_seconds, fields::f64);
  in.defaulted("gitIndicatorMode", s.git_indicator_mode, fields::string);
  in.defaulted("autoUpdateMode", s.auto_update_mode, fields::string);
  in.optional("lastSeenVersion", s.last_seen_version, fields::string);
  in.defaulted("labsWorktrees", s.labs_worktrees, fields::boolean);
  in.defaulted("uiScale", s.ui_scale, fields::f64);
  if (!in.ok()) return err(in.error());
  return s;
}

// Depth 1 means the keys of the outermost object. With {"theme":"nord","theme":"dracula"} the text
// is refused, whereas a repeated name inside the keybindings object lies deeper and passes, as
// does a repeated unknown key at the top.
Result<SettingsData> settings_from_text(std::string_view text) {
  auto parsed = parse_without_repeats(
      text, [](int depth, const std::string& key) { return depth == 1 && is_settings_key(key); });
  // The parser's own reason is replaced by one fixed message, so callers cannot tell bad syntax
  // from a repeated key.
  if (!parsed) return err("unreadable settings text");
  return settings_from_json(*parsed);
}

}  // namespace quillpane::config::settings
