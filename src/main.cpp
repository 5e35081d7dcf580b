// The composition root: the command table of every subsystem, handed to start-up.
#include "commands/command_table.hpp"
#include "lib/startup.hpp"

int main(int argc, char** argv) { return quillpane::startup::run(argc, argv, quillpane::commands::table()); }
