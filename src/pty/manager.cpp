#include "pty/manager.hpp"

namespace quillpane::pty {

OnceCell<PtyManager> PTY_MANAGER;

}  // namespace quillpane::pty
