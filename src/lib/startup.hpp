#pragma once
// Start-up: the logger, the application context, the claim on the data folder
// (a later start of the same folder hands over to the running instance and
// ends), the shell and the setup routine that fills the process-wide cells
// before any command is served.
#include "base/result.hpp"
#include "lib/command.hpp"
#include "lib/context/app.hpp"

namespace quillpane::startup {

// The executable's whole work, serving `commands` to the pages; returns the exit status.
int run(int argc, char** argv, dispatcher::CommandList commands);

// What the event loop does once it is ready: create the configured windows,
// install nothing further, run the setup routine (a failure ends the process).
void on_loop_ready(App& app);

// Fills the cells in their fixed order: updater, terminal manager, store,
// registry, then restores saved windows.
Status run_setup(App& app);

// Wires a dispatcher of `commands` and the window handlers into a shell.
void install_handlers(App& app, dispatcher::CommandList commands);

}  // namespace quillpane::startup
