#include "commands/command_lists.hpp"

namespace quillpane::commands {

dispatcher::CommandList utility_commands() { return {}; }

}  // namespace quillpane::commands
