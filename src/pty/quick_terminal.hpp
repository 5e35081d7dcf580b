#pragma once
// The quick terminal that a window with no tabs shows on its welcome view:
// the session id its page looks for, and whether its shell can start before
// the page asks (the page then takes it up as a session that exists).
#include <cstdint>
#include <optional>
#include <string>

namespace quillpane::pty {

// "quick-term-preview-" and the window's label: the page of that window
// names its quick terminal so.
std::string quick_terminal_session_id(const std::string& window_label);

// The size a page takes a session it re-attaches to to have; it sends its
// own once its terminal is laid out and differs.
inline constexpr uint16_t kAttachCols = 80;
inline constexpr uint16_t kAttachRows = 24;

// What the stored settings and tabs of the window say.
struct QuickTerminalFacts {
  bool terms_accepted = false;
  bool has_tabs = false;
  std::optional<std::string> default_project_root;
  std::optional<std::string> shell_path;
  std::optional<std::string> home;  // the user's home folder, if known
};

struct EarlyShell {
  std::string session_id;
  std::string cwd;                   // the folder the page would give
  std::optional<std::string> shell;  // the chosen shell, none for the default
};

// The shell the window's page is going to start for its quick terminal, when
// it is known to show one: terms accepted and no tabs.
std::optional<EarlyShell> early_quick_terminal(const std::string& window_label, const QuickTerminalFacts& facts);

}  // namespace quillpane::pty
