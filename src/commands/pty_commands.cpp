#include "commands/command_lists.hpp"

namespace quillpane::commands {

dispatcher::CommandList pty_commands() { return {}; }

}  // namespace quillpane::commands
