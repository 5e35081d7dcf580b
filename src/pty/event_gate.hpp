#pragma once
// Lets a session's threads send events until the session ends, and lets the
// end wait for an event already under way, so that once a session is gone none
// of its events can follow (and reach a successor under the same id).
// No lock is held while an event is sent.
#include <atomic>

namespace quillpane::pty {

class EventGate {
 public:
  // Runs `send` unless the gate is closed; false when it did not run.
  template <typename F>
  bool pass(F&& send) {
    in_flight_.fetch_add(1);
    if (closed_.load()) {
      leave();
      return false;
    }
    send();
    leave();
    return true;
  }

  // Closes the gate and waits until no `send` runs any more. The shells'
  // emits only queue the event, so the wait is short.
  void close() {
    closed_.store(true);
    for (int n = in_flight_.load(); n != 0; n = in_flight_.load()) in_flight_.wait(n);
  }

  bool closed() const { return closed_.load(); }

 private:
  void leave() {
    in_flight_.fetch_sub(1);
    in_flight_.notify_all();
  }

  std::atomic<bool> closed_{false};
  std::atomic<int> in_flight_{0};
};

}  // namespace quillpane::pty
