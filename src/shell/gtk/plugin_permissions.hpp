#pragma once
// Which windows may call which plugin commands ("plugin:<facility>|<command>").
#include <string>

namespace quillpane::shell::gtk {

bool plugin_command_allowed(const std::string& window_label, const std::string& command);

}  // namespace quillpane::shell::gtk
