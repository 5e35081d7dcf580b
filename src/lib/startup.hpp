#pragma once
// Start-up: the logger, the application context, the claim on the data folder
// (a later start of the same folder hands over to the running instance and
// ends), the shell and the setup routine that fills the process-wide cells
// before any command is served.
#include "lib/context/app.hpp"
#include "base/result.hpp"

namespace quillpane::startup {

// The executable's whole work; returns the exit status.
int run(int argc, char** argv);

// What the event loop does once it is ready: create the configured windows,
// install nothing further, run the setup routine (a failure ends the process).
void on_loop_ready(App& app);

// Fills the cells in their fixed order: updater, terminal manager, store,
// registry, then restores saved windows.
Status run_setup(App& app);

// Wires the command dispatcher and the handlers into a shell.
void install_handlers(App& app);

}  // namespace quillpane::startup
