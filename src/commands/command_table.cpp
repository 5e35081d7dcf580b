/*
 * Joins the subsystem lists into one, in the order written.
 */
#include "commands/command_table.hpp"

#include "commands/command_lists.hpp"

namespace quillpane::commands {

dispatcher::CommandList table() {
  dispatcher::CommandList all;
  // Elements of a braced list are const; the copy in list can be moved from.
  for (auto list : {store_commands(), pty_commands(), window_commands(), git_commands(), utility_commands(),
                    updater_commands()})
    for (auto& c : list) all.push_back(std::move(c));
  return all;
}

}  // namespace quillpane::commands
