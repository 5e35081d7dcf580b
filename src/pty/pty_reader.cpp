#include "pty/pty_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/logging.hpp"
#include "base/os_error.hpp"
#include "pty/debug_format.hpp"
#include "pty/output_decoder.hpp"

namespace quillpane::pty {
namespace {

const std::shared_ptr<spdlog::logger>& session_log() {
  static const auto logger = logging::get("quillpane_lib::pty::session");
  return logger;
}

// Sends one chunk of text to the session's window (or to all windows without
// one). None when the session has ended; else whether the send succeeded, and
// the event name.
struct Sent {
  std::optional<Status> status;
  std::string event;
  std::optional<std::string> label;
};

Sent send_output(SessionState& state, std::string text) {
  Sent sent;
  const std::string id = state.current_id();
  sent.label = state.window_label();
  nlohmann::json payload(std::move(text));
  if (sent.label) {
    sent.event = "pty-output-" + id + "-" + *sent.label;
    sent.status = state.emit_to(*sent.label, sent.event, payload);
  } else {
    sent.event = "pty-output-" + id;
    sent.status = state.emit(sent.event, payload);
  }
  return sent;
}

}  // namespace

void pty_reader_loop(std::shared_ptr<UniqueFd> source, std::shared_ptr<SessionState> state) {
  const auto& logger = session_log();
  logger->debug("[PTY] Reader thread started for session: {}", state->id);
  OutputDecoder decoder;
  auto buffer = std::make_unique_for_overwrite<char[]>(OUTPUT_EVENT_BYTES);
  const int fd = source->get();
  for (;;) {
    // The terminal hands over at most a few KB per read. While a program
    // floods it, what further reads give at once goes out in the same event:
    // each event costs the page a call, a parse and a cursor move.
    const std::size_t event_bytes = output_event_bytes(state->output_backlog());
    std::size_t filled = 0;
    ssize_t n = 0;
    do {
      n = ::read(fd, buffer.get() + filled, READ_CHUNK_BYTES);
      if (n > 0) filled += static_cast<std::size_t>(n);
    } while (n > 0 && filled + READ_CHUNK_BYTES <= event_bytes);
    // A read that ended the run (nothing more yet, end of file, an error)
    // comes again at the next turn, after what was read is sent.
    if (filled > 0) n = static_cast<ssize_t>(filled);
    if (n > 0) {
      std::string_view bytes(buffer.get(), filled);
      state->scrollback.append(bytes);
      auto text = decoder.push(bytes);
      if (!text) continue;  // only added to the carry
      if (logger->should_log(spdlog::level::debug))
        logger->debug("[PTY] Read {} bytes from session {}: {}", n, state->current_id(),
                      debug_quoted(first_chars(*text, 50)));
      Sent sent = send_output(*state, std::move(*text));
      if (!sent.status) break;  // the session ended
      state->note_output();
      if (*sent.status)
        logger->debug("[PTY] Emitted event: {} (target: {})", sent.event, debug_optional(sent.label));
      else
        logger->debug("[PTY] Failed to emit event: {}", sent.status->error());
      if (!state->wait_for_page(sent.label, sent.event)) break;  // the session ended
      continue;
    }
    const int error = n < 0 ? errno : 0;
    if (n < 0 && error == EINTR) continue;
    if (n < 0 && error == EAGAIN) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {state->closing_fd(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
        logger->debug("[PTY] Read error for session {}: {}", state->current_id(), os_error(errno));
        break;
      }
      if (fds[1].revents & POLLIN) break;  // the session ended
      continue;
    }
    if (n == 0 || error == EIO) {
      // End of file; on Linux the master reads EIO once the terminal is hung up.
      if (auto rest = decoder.finish()) {
        Sent sent = send_output(*state, std::move(*rest));
        if (sent.status && !*sent.status)
          logger->warn("[PTY] Failed to emit EOF data for {}: {}", state->current_id(), sent.status->error());
      }
      logger->debug("[PTY] EOF for session: {}", state->current_id());
      break;
    }
    logger->debug("[PTY] Read error for session {}: {}", state->current_id(), os_error(error));
    break;
  }
  state->note_terminal_closed();
  logger->debug("[PTY] Reader thread ended for session: {}", state->current_id());
}

}  // namespace quillpane::pty
