#pragma once
// The events waiting for each window's page, and their delivery with flow
// control. Producers on any thread queue events; the main thread hands them
// to each window's page one batch at a time. A listener that cannot keep up
// (a terminal behind a flood) holds its event: that event then waits here,
// where it is counted and holds its producer back (pending_bytes), instead of
// piling up in the web view's pipe ahead of the replies to the page's calls.
// A held event holds back nothing else of the window: each event keeps its
// own order, and events to every window (a session's exit among them) keep
// their place behind whatever waits before them.
//
// Threads: enqueue() and pending_bytes() from any thread; the rest, and the
// pages' completions, on the main thread. The one lock guards the queue and
// the byte counts only and is never held while a page is called.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillpane::shell::gtk {

// How a window's page takes its events: over a web view (page_delivery.hpp),
// or a fake in tests. Completions run on the main thread, later, once each.
class EventPage {
 public:
  virtual ~EventPage() = default;
  // Hands delivery items (page_bridge's delivery_item) to the page in order;
  // `done` gets the events whose listeners ask to hold them (none on failure).
  virtual void deliver(const std::vector<const std::string*>& items,
                       std::function<void(std::vector<std::string> held)> done) = 0;
  // `done` runs once the page releases the held `event`.
  virtual void await_release(const std::string& event, std::function<void()> done) = 0;
};

class EventOutbox {
 public:
  // Runs a task on the main thread, later (also when called there).
  using Post = std::function<void(std::function<void()>)>;

  // Bytes of events in one delivery to a page at most; the rest goes next.
  // A page takes one delivery at a time, so while a terminal floods, this
  // over a round trip is the most it can be fed: as much as its producer
  // keeps ready (the session's output backlog).
  static constexpr size_t kBatchBytes = 2048 << 10;

  explicit EventOutbox(Post post);
  ~EventOutbox();
  EventOutbox(const EventOutbox&) = delete;
  EventOutbox& operator=(const EventOutbox&) = delete;

  // Queues one delivery item for the window `target`, or for every window.
  void enqueue(std::optional<std::string> target, const std::string& event, std::string item);
  // Bytes of `event` for the window `label` not handed to its page yet
  // (SIZE_MAX while the page holds the event); with no label, bytes to every
  // window not yet handed to the windows. A delivery on its way does not
  // count: the producer fills the next one meanwhile.
  size_t pending_bytes(const std::optional<std::string>& label, const std::string& event);

  // Main thread. A window's page from its creation to its end.
  void open(const std::string& label, std::unique_ptr<EventPage> page);
  void close(const std::string& label);
  // The page is gone (its process ended): what waits for it is dropped; the
  // next page reads the state afresh.
  void drop_undelivered(const std::string& label);

 private:
  struct Queued {
    std::optional<std::string> target;  // none: every window
    std::string event;
    std::shared_ptr<const std::string> item;
  };
  // What the producers share with the main thread.
  struct Ledger {
    std::mutex mutex;
    std::vector<Queued> queued;
    std::map<std::pair<std::string, std::string>, size_t> pending;  // (label, event) -> bytes
    std::set<std::pair<std::string, std::string>> held;
    size_t broadcast_bytes = 0;  // queued to every window, not yet handed over

    void forget(const std::string& label, const std::string& event, size_t bytes);
    void set_held(const std::string& label, const std::string& event, bool held);
  };
  struct Mailbox;

  void flush();
  static void deliver_next(const std::shared_ptr<Mailbox>& mailbox);
  static void hold(const std::shared_ptr<Mailbox>& mailbox, std::string event);
  std::shared_ptr<Mailbox> find(const std::string& label) const;

  Post post_;
  std::shared_ptr<Ledger> ledger_ = std::make_shared<Ledger>();
  std::vector<std::shared_ptr<Mailbox>> mailboxes_;  // main thread; window creation order
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted flushes check it
};

}  // namespace quillpane::shell::gtk
