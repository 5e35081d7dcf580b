#pragma once
// The watcher of a session: every 300 ms it reports the shell's exit, recent
// output activity and changes of the foreground program. After the shell's
// exit it only waits; when the session ends it stops reporting and ends what
// is left of the session's processes, the shell last.
#include <memory>

#include "pty/session_state.hpp"

namespace quillpane::pty {

void pty_watch_loop(std::shared_ptr<SessionState> state);

}  // namespace quillpane::pty
