/*
 * Finds installed editors by asking `which` for each command and, if that gives nothing, looking
 * for a macOS application bundle. detect_editors collects what probe_editor finds, and to_json
 * writes one result as an object.
 */
#include "commands/editors.hpp"

#include <sys/stat.h>

#include "base/process/process.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"

namespace quillpane::commands {

void to_json(nlohmann::ordered_json& j, const EditorInfo& info) {
  // ordered_json keeps the keys in the order given here.
  j = nlohmann::ordered_json{{"id", info.id}, {"name", info.name}, {"binary", info.binary}};
}

namespace {

// The search path without empty or relative folders: to `which` those mean
// the current folder, and an editor found there is no installed editor.
std::string absolute_folders(std::string_view search_path) {
  std::string out;
  size_t start = 0;
  while (start <= search_path.size()) {
    auto end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    const auto folder = search_path.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/') {
      // Adding the colon only between kept folders avoids creating a new empty entry:
      // "/usr/bin::.:/opt/bin" becomes "/usr/bin:/opt/bin".
      if (!out.empty()) out += ':';
      out += folder;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<EditorInfo> probe_editor(const KnownEditor& editor, const std::string& search_path,
                                       const std::string& applications_folder) {
  const std::string folders = absolute_folders(search_path);
  if (auto which = process::find_program("which", folders)) {
    process::Command command(*which, {std::string(editor.id)});
    // `which` searches its own PATH, so it must get the filtered list too, not just be found
    // through it.
    command.set_env("PATH", folders);
    auto output = process::run(command);
    // An unsuccessful run does not end the probe; the bundle is still tried. On success the output
    // is repaired to valid UTF-8 and loses its final line feed.
    if (output && output->success())
      return EditorInfo{std::string(editor.id), std::string(editor.name),
                        std::string(text::trim(text::to_valid_utf8(output->out)))};
  }
  // For "code" this is "/Applications/Visual Studio Code.app" by default, and the resulting binary
  // is "mac-app:Visual Studio Code".
  const std::string bundle = applications_folder + "/" + std::string(editor.app_name) + ".app";
  struct stat st {};
  // Only existence is tested, not whether it is a folder.
  if (::stat(bundle.c_str(), &st) == 0)
    return EditorInfo{std::string(editor.id), std::string(editor.name),
                      std::string(kMacAppPrefix) + std::string(editor.app_name)};
  return std::nullopt;
}

std::vector<EditorInfo> detect_editors(const std::string& search_path) {
  std::vector<EditorInfo> found;
  for (const auto& editor : KNOWN_EDITORS)
    if (auto info = probe_editor(editor, search_path)) found.push_back(std::move(*info));
  return found;
}

}  // namespace quillpane::commands
