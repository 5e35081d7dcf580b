/*
 * Starts other programs on a path, with the checks done before anything runs. Both entry points
 * hand over to one helper that refuses NUL characters and starts the program detached, so success
 * means only that it was started. Failures come back as text, one of them a bare code that asks
 * for confirmation.
 */
#include "commands/file_openers.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/os_error.hpp"
#include "base/process/process.hpp"
#include "commands/editors.hpp"

namespace quillpane::commands {

namespace {

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool exists(const std::string& path) {
  struct stat st {};
  // stat would see only the part before a NUL, so such a path counts as missing instead of passing
  // for another file.
  return !has_nul(path) && ::stat(path.c_str(), &st) == 0;
}

Status start(const std::string& program, const std::string& argument) {
  // A NUL would cut the argument short and name another file.
  if (has_nul(program) || has_nul(argument)) return err(os_error(EINVAL));
  TRY(process::start_detached(process::Command(program, {argument})));
  return {};
}

}  // namespace

Status open_in_editor(const std::string& editor_binary, const std::string& path, bool confirmed,
                      const std::string& search_path) {
  if (!exists(path)) return err("Path does not exist: " + path);
  // Detection runs on each unconfirmed call, and the match is on the exact binary text: another
  // spelling of the same program's path counts as unknown.
  if (!confirmed) {
    const auto editors = detect_editors(search_path);
    const bool known = std::any_of(editors.begin(), editors.end(),
                                   [&](const EditorInfo& e) { return e.binary == editor_binary; });
    if (!known) return err("CONFIRM_UNKNOWN_EDITOR");
  }
  // Comes after the confirmation check, so an unconfirmed app bundle that detection does not
  // report gets the confirmation error first.
  if (std::string_view(editor_binary).starts_with(kMacAppPrefix)) {
    const std::string app = editor_binary.substr(kMacAppPrefix.size());
    return err("Failed to open '" + app + "': application bundles can only be started on macOS");
  }
  if (auto started = start(editor_binary, path); !started)
    return err("Failed to open editor '" + editor_binary + "': " + started.error());
  return {};
}

Status open_file_in_default_app(const std::string& path) {
  // A relative path would be resolved against our own working folder, and
  // xdg-open reads some forms as URLs.
  if (path.empty() || path.front() != '/') return err("Failed to open file: path must be absolute: " + path);
  auto opener = process::find_program("xdg-open");
  if (!opener) return err("Failed to open file: " + opener.error());
  if (auto started = start(*opener, path); !started) return err("Failed to open file: " + started.error());
  return {};
}

}  // namespace quillpane::commands
