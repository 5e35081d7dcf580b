#pragma once
// The shells installed on the machine, for the settings' shell choice: the
// well-known shells found on the tool search path, then the further entries of
// the system's list of login shells.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpane::pty {

struct ShellInfo {
  std::string id;    // the looked-up name, or the file name of an /etc/shells entry
  std::string name;  // display name
  std::string path;
  bool operator==(const ShellInfo&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ShellInfo& shell);

// Looks a program name up; its whole output (already decoded), or none when the
// lookup failed.
using ShellLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The display name of a shell's short name ("dash" → "Dash"; unknown names are their own).
std::string shell_display_name(const std::string& id);

std::vector<ShellInfo> detect_shells_with(const ShellLookup& lookup, const std::filesystem::path& shells_file);

// `which` on the tool search path, and /etc/shells.
std::vector<ShellInfo> detect_shells();

}  // namespace quillpane::pty
