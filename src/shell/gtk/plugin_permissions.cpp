#include "shell/gtk/plugin_permissions.hpp"

namespace quillpane::shell::gtk {

// No permission sets are configured yet: every window may call every plugin
// command the shell serves.
bool plugin_command_allowed(const std::string& window_label, const std::string& command) {
  return true;
}

}  // namespace quillpane::shell::gtk
