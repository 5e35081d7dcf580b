#pragma once
// The command dispatcher: maps each command name to its handler, reads the
// arguments, runs synchronous commands in place and asynchronous ones as tasks
// on the shared runtime, and answers the page.
#include "lib/context/app.hpp"
#include "shell/shell.hpp"

namespace quillpane::dispatcher {

// False when the name is not a command (the shell answers "Command {} not found").
bool invoke_handler(App& app, shell::Invocation call);

}  // namespace quillpane::dispatcher
