/*
 * Decides from a window's stored facts whether its quick terminal can start early, and with which
 * session id, folder and shell. An empty text counts as missing, so the folder falls from the
 * project root to the home folder and then to /tmp.
 */
#include "pty/quick_terminal.hpp"

namespace quillpane::pty {
namespace {

// Where the page starts the quick terminal when it knows no home folder.
constexpr const char* kFallbackFolder = "/tmp";

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string quick_terminal_session_id(const std::string& window_label) {
  return "quick-term-preview-" + window_label;
}

std::optional<EarlyShell> early_quick_terminal(const std::string& window_label, const QuickTerminalFacts& facts) {
  if (!facts.terms_accepted || facts.has_tabs) return std::nullopt;
  EarlyShell shell;
  shell.session_id = quick_terminal_session_id(window_label);
  if (present(facts.default_project_root)) shell.cwd = *facts.default_project_root;
  else if (present(facts.home)) shell.cwd = *facts.home;
  else shell.cwd = kFallbackFolder;
  // Left unset otherwise, which stands for the default shell.
  if (present(facts.shell_path)) shell.shell = facts.shell_path;
  return shell;
}

}  // namespace quillpane::pty
