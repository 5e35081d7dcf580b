#pragma once
// The output path of a session: reads the terminal, keeps the raw bytes as
// scrollback and sends each decoded chunk to the window that shows the session.
#include <memory>

#include "pty/session_state.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::pty {

// Runs until end of file (EIO after a hang-up counts as one), a read error or
// the end of the session. `source` is non-blocking.
void pty_reader_loop(std::shared_ptr<UniqueFd> source, std::shared_ptr<SessionState> state);

}  // namespace quillpane::pty
