#include "commands/command_lists.hpp"

namespace quillpane::commands {

dispatcher::CommandList store_commands() { return {}; }

}  // namespace quillpane::commands
