#pragma once
// The permission set of the pages: which windows may call which plugin
// commands ("plugin:<facility>|<command>"). The application's own commands are
// not subject to it.
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::shell::plugins {

// Glob match where `*` stands for any run of characters.
bool glob_match(std::string_view pattern, std::string_view text);

// True when a grant names `command` and one of its window patterns ("main",
// "project-*", "group-*", "notes-*") matches the label.
bool allowed(std::string_view window_label, std::string_view command);

// Every granted command name, in table order.
const std::vector<std::string>& granted_commands();

inline std::string not_allowed_error(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

}  // namespace quillpane::shell::plugins
