#include "commands/command_lists.hpp"

namespace quillpane::commands {

dispatcher::CommandList window_commands() { return {}; }

}  // namespace quillpane::commands
