#pragma once
// The running application as commands and start-up see it.
#include "lib/context/context.hpp"
#include "shell/shell.hpp"

namespace quillpane {

struct App {
  shell::Shell& shell;
  const context::Context& context;
};

}  // namespace quillpane
