/*
 * Serves a session's queued input and resizes on a detached thread. Callers push messages into a
 * shared Channel under its mutex, and run() takes them out one by one, does the work without the
 * lock and answers through the completion. close() makes run() drain the queue, after which it
 * sends the end-of-file sequence and calls hang_up(). One deadline, set when the end is first
 * noticed, covers the whole drain. After a failed write, run() answers what is left and waits for
 * close() before it hangs up.
 */
#include "pty/pty_writer.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "pty/pty_process.hpp"

namespace quillpane::pty {
namespace {

using Clock = std::chrono::steady_clock;

// How long an ending session keeps trying to write what is still queued.
constexpr std::chrono::milliseconds kCloseGrace{250};

enum class WriteOutcome { Written, Failed, GaveUp };

// Writes all of `bytes` to the non-blocking master. Until the session ends it
// waits as long as the terminal needs; from then on at most until `deadline`.
WriteOutcome write_all(int fd, int closing_fd, std::string_view bytes, std::optional<Clock::time_point>& deadline) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      // A write may take only part of the bytes; the rest goes out on the next turn.
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return WriteOutcome::Failed;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {closing_fd, POLLIN, 0}};
    int timeout = -1;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return WriteOutcome::GaveUp;
      timeout = static_cast<int>(left);
    }
    // Once a deadline exists, closing_fd is left out: it stays readable after the end, so poll
    // would return at once and the loop would spin.
    int r = ::poll(fds, deadline ? 1 : 2, timeout);
    if (r < 0 && errno != EINTR) return WriteOutcome::Failed;
    // The deadline is the caller's variable, so later messages share what remains of the 250 ms
    // instead of each getting its own.
    if (!deadline && r > 0 && (fds[1].revents & POLLIN)) deadline = Clock::now() + kCloseGrace;
  }
  return WriteOutcome::Written;
}

}  // namespace

// Held by both the PtyWriter and its thread, so it outlives whichever goes first.
struct PtyWriter::Channel {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Message> queue;
  bool closed = false;  // the session let go of the sending side
  bool ended = false;   // the thread takes no more messages
};

PtyWriter::PtyWriter(std::shared_ptr<UniqueFd> master, std::shared_ptr<SessionState> state)
    : channel_(std::make_shared<Channel>()), master_(std::move(master)), state_(std::move(state)) {}

PtyWriter::~PtyWriter() { close(); }

void PtyWriter::start() {
  // The detached thread has its own references and can finish after the PtyWriter is gone. If the
  // constructor throws, started_ stays false.
  std::thread(run, channel_, master_, state_).detach();
  started_ = true;
}

Status PtyWriter::write(std::string bytes, Completion done) {
  return send(Message{Message::Kind::Input, std::move(bytes), 0, 0, std::move(done)});
}

Status PtyWriter::resize(uint16_t cols, uint16_t rows, Completion done) {
  return send(Message{Message::Kind::Resize, {}, cols, rows, std::move(done)});
}

Status PtyWriter::send(Message message) {
  {
    std::lock_guard lock(channel_->mutex);
    if (channel_->ended || channel_->closed) return err(kChannelClosed);
    channel_->queue.push_back(std::move(message));
  }
  channel_->cv.notify_one();
  return {};
}

void PtyWriter::close() {
  {
    std::lock_guard lock(channel_->mutex);
    channel_->closed = true;
  }
  channel_->cv.notify_one();
}

void PtyWriter::run(std::shared_ptr<Channel> channel, std::shared_ptr<UniqueFd> master,
                    std::shared_ptr<SessionState> state) {
  std::optional<Clock::time_point> deadline;  // set once the session ends
  bool failed = false;
  for (;;) {
    Message message;
    {
      std::unique_lock lock(channel->mutex);
      channel->cv.wait(lock, [&] { return !channel->queue.empty() || channel->closed; });
      if (channel->closed && !deadline) deadline = Clock::now() + kCloseGrace;
      // The wait ends with an empty queue only after close(), so messages queued before it are
      // still served.
      if (channel->queue.empty()) break;
      message = std::move(channel->queue.front());
      channel->queue.pop_front();
    }
    if (message.kind == Message::Kind::Resize) {
      Status status = set_window_size(master->get(), message.cols, message.rows);
      if (message.done) message.done(status);
      continue;
    }
    if (write_all(master->get(), state->closing_fd(), message.bytes, deadline) == WriteOutcome::Written) {
      if (message.done) message.done(Status{});
      continue;
    }
    // A failed write ends the input path: this and every later write fails.
    failed = true;
    // Setting ended and taking the queue under one lock leaves no gap for a message that nobody
    // would answer. The completions run after the lock is released.
    std::deque<Message> dropped;
    {
      std::lock_guard lock(channel->mutex);
      channel->ended = true;
      dropped.swap(channel->queue);
    }
    // The failed message goes first, so answers keep the call order.
    dropped.push_front(std::move(message));
    for (auto& m : dropped) {
      if (!m.done) continue;
      // A new window size needs no write to the terminal, so resizes are still carried out.
      m.done(m.kind == Message::Kind::Resize ? set_window_size(master->get(), m.cols, m.rows) : Status(err(kChannelClosed)));
    }
    // A failed write alone does not hang up the terminal; that waits until the session lets go.
    std::unique_lock lock(channel->mutex);
    channel->cv.wait(lock, [&] { return channel->closed; });
    break;
  }
  {
    std::lock_guard lock(channel->mutex);
    channel->ended = true;
  }
  if (!failed) {
    if (!deadline) deadline = Clock::now() + kCloseGrace;
    (void)write_all(master->get(), state->closing_fd(), end_of_file_sequence(master->get()), deadline);
  }
  hang_up(master->get(), *state);
}

void hang_up(int master_fd, const SessionState& state) {
  pid_t foreground = ::tcgetpgrp(master_fd);
  // A result of -1 would turn into a signal to process 1, and our own group would mean signalling
  // this program.
  if (foreground > 0 && foreground != ::getpgrp()) {
    ::kill(-foreground, SIGHUP);
    ::kill(-foreground, SIGCONT);
  }
  // SIGCONT follows SIGHUP so that stopped processes wake up and get to act on the hang-up.
  state.child.signal_group(SIGHUP);
  state.child.signal_group(SIGCONT);
}

}  // namespace quillpane::pty
