/*
 * Builds the shell list in two passes that share the result vector and a set of the paths already
 * listed. The first pass asks the lookup for each name in a fixed table, so table order decides
 * the order of its results. The second reads a text file line by line and appends the entries
 * whose path and file name are both new. A file that cannot be read leaves the first pass's result
 * as it is. The argument-free entry point supplies the real lookup and file to the same routine.
 */
#include "pty/shell_detection.hpp"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/expanded_path.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8_validator.hpp"
#include "pty/which.hpp"

namespace quillpane::pty {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKnownShells = {{
    {"bash", "Bash"},
    {"zsh", "Zsh"},
    {"fish", "Fish"},
    {"nu", "Nushell"},
    {"pwsh", "PowerShell"},
}};

// The last component of a path, as a file name; none for "/" or a path ending in "..".
std::optional<std::string> file_name(std::string_view path) {
  // Keeps the latest part that is neither empty nor ".", so "/usr/bin/zsh/" and "/usr/bin/./zsh"
  // both give "zsh".
  std::string_view last;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") last = part;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (last.empty() || last == "..") return std::nullopt;
  return std::string(last);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  // One invalid byte discards the whole text, not just the line that holds it.
  if (!text::is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ShellInfo& shell) {
  j = nlohmann::ordered_json{{"id", shell.id}, {"name", shell.name}, {"path", shell.path}};
}

std::string shell_display_name(const std::string& id) {
  for (const auto& [known, display] : kKnownShells)
    if (known == id) return std::string(display);
  if (id == "dash") return "Dash";
  if (id == "ksh") return "Ksh";
  return id;
}

std::vector<ShellInfo> detect_shells_with(const ShellLookup& lookup, const std::filesystem::path& shells_file) {
  std::vector<ShellInfo> shells;
  std::set<std::string> listed;
  for (const auto& [id, display] : kKnownShells) {
    auto out = lookup(std::string(id));
    if (!out) continue;
    std::string path(text::trim(*out));
    // When two names resolve to one path, the insert fails for the second and the shell stays
    // listed under the earlier name.
    if (path.empty() || !listed.insert(path).second) continue;
    shells.push_back({std::string(id), std::string(display), std::move(path)});
  }

  auto text = read_text_file(shells_file);
  if (!text) return shells;
  std::string_view rest(*text);
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // The line is cut off before any check, so each `continue` below moves on. A last line without
    // "\n" is still handled.
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    line = text::trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::string path(line);
    if (listed.count(path)) continue;
    auto id = file_name(path);
    if (!id) continue;
    bool same_name = false;
    // Entries added from this file count too: once "/usr/bin/bash" is listed, "/bin/bash" is
    // dropped, although its path is new.
    for (const auto& shell : shells) same_name = same_name || shell.id == *id;
    if (same_name || !exists(path)) continue;
    listed.insert(path);
    shells.push_back({*id, shell_display_name(*id), std::move(path)});
  }
  return shells;
}

std::vector<ShellInfo> detect_shells() {
  // Worked out once for all the lookups. The lambda refers to this local, so it must not be kept
  // beyond this call.
  const std::string search_path = expanded_path();
  return detect_shells_with([&](const std::string& name) { return run_which(name, search_path); }, "/etc/shells");
}

}  // namespace quillpane::pty
