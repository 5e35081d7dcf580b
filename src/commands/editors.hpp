#pragma once
// The code editors the application knows, and finding which are installed.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpane::commands {

struct KnownEditor {
  std::string_view id;        // the command looked up on the search path
  std::string_view name;      // shown to the user
  std::string_view app_name;  // the macOS application bundle
};

inline constexpr std::array<KnownEditor, 9> KNOWN_EDITORS = {{
    {"code", "VS Code", "Visual Studio Code"},
    {"cursor", "Cursor", "Cursor"},
    {"subl", "Sublime Text", "Sublime Text"},
    {"webstorm", "WebStorm", "WebStorm"},
    {"idea", "IntelliJ IDEA", "IntelliJ IDEA"},
    {"zed", "Zed", "Zed"},
    {"fleet", "Fleet", "Fleet"},
    {"nova", "Nova", "Nova"},
    {"mate", "TextMate", "TextMate"},
}};

// A `binary` with this prefix names a macOS application bundle.
inline constexpr std::string_view kMacAppPrefix = "mac-app:";

struct EditorInfo {
  std::string id;
  std::string name;
  std::string binary;  // the full path `which` printed, or "mac-app:" and the bundle name
  bool operator==(const EditorInfo&) const = default;
};

void to_json(nlohmann::ordered_json& j, const EditorInfo& info);

// Asks `which` for the editor's command with PATH = `search_path`; failing
// that, looks for its bundle in `applications_folder` (which never exists on
// Linux). None when neither is found.
std::optional<EditorInfo> probe_editor(const KnownEditor& editor, const std::string& search_path,
                                       const std::string& applications_folder = "/Applications");

// Probes every known editor in table order, one after another.
std::vector<EditorInfo> detect_editors(const std::string& search_path);

}  // namespace quillpane::commands
