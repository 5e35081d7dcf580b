#pragma once
// The shell's facilities that pages call as "plugin:<facility>|<command>":
// events, windows, dialogs, paths, the application's identity, process exit
// and relaunch, and opening links. Every call passes the permission set first.
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace quillpane::shell::plugins {

struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

// Answers one plugin call through its responder: refused ("Command {} not
// allowed by ACL"), served, or "Command {} not found" for a granted command
// that no facility here serves.
void serve(Shell& shell, const AppInfo& app, Invocation call);

// Whether a facility here serves `command`. The application serves the other
// granted ones (the updater) through its command handler.
bool serves(const std::string& command);

// The targets the open operation accepts: mail, telephone and http(s) links.
bool valid_open_target(const std::string& target);

// Whether a mailto link asks the mail program to attach files (a field whose
// name starts with "attach", in any case or encoding): such links are
// refused, since a page could otherwise mail any file of the user's.
bool asks_to_attach_files(std::string_view target);

}  // namespace quillpane::shell::plugins
