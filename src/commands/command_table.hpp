#pragma once
// Every command the pages can call: the one table main hands to start-up, and
// the tests to theirs.
#include "lib/command.hpp"

namespace quillpane::commands {

dispatcher::CommandList table();

}  // namespace quillpane::commands
