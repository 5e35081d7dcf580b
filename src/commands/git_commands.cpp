#include "commands/command_lists.hpp"

namespace quillpane::commands {

dispatcher::CommandList git_commands() { return {}; }

}  // namespace quillpane::commands
