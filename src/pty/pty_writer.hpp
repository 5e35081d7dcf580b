#pragma once
// The input path of a session: a queue of writes and resizes, served in call
// order by a thread of the session's own, so that a program that does not read
// its input only holds up its own terminal. Each message is answered when it is
// done. When the session ends the thread writes what is queued (for a short
// while at most), then a newline and end of file, and hangs the terminal up.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "base/result.hpp"
#include "pty/session_state.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::pty {

// Called once, on the writer's thread, when a queued message is done or dropped.
using Completion = std::function<void(const Status&)>;

inline constexpr const char* kChannelClosed = "Failed to send write: channel closed";

class PtyWriter {
 public:
  PtyWriter(std::shared_ptr<UniqueFd> master, std::shared_ptr<SessionState> state);
  ~PtyWriter();  // closes the channel
  PtyWriter(const PtyWriter&) = delete;
  PtyWriter& operator=(const PtyWriter&) = delete;

  // Starts the thread; throws std::system_error when it cannot.
  void start();
  bool started() const { return started_; }

  // Queue a message; kChannelClosed once the writer has ended.
  Status write(std::string bytes, Completion done);
  Status resize(uint16_t cols, uint16_t rows, Completion done);

  // No further messages; the thread finishes as described above.
  void close();

 private:
  struct Message {
    enum class Kind { Input, Resize } kind = Kind::Input;
    std::string bytes;
    uint16_t cols = 0, rows = 0;
    Completion done;
  };
  struct Channel;
  Status send(Message message);
  static void run(std::shared_ptr<Channel> channel, std::shared_ptr<UniqueFd> master,
                  std::shared_ptr<SessionState> state);

  std::shared_ptr<Channel> channel_;
  std::shared_ptr<UniqueFd> master_;
  std::shared_ptr<SessionState> state_;
  bool started_ = false;
};

// Hangs up the session's terminal: SIGHUP and SIGCONT to its foreground
// process group and to the shell's own group.
void hang_up(int master_fd, const SessionState& state);

}  // namespace quillpane::pty
