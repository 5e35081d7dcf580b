#pragma once
// The terminal-session manager: sessions keyed by id, with their owning window.
#include "lib/once_cell.hpp"

namespace quillpane::pty {

class PtyManager {
 public:
  PtyManager() = default;
};

// Set once by the setup routine.
extern OnceCell<PtyManager> PTY_MANAGER;

}  // namespace quillpane::pty
