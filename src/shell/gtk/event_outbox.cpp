#include "shell/gtk/event_outbox.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace quillpane::shell::gtk {

// One window's events waiting for its page. One delivery is in flight at a
// time and the next goes once the page took it; what waits for the next is
// what its producers count (pending_bytes), so a flood's next delivery is
// full when the page asks for it.
struct EventOutbox::Mailbox {
  struct Item {
    std::shared_ptr<const std::string> text;
    std::string event;
    bool targeted = false;  // counted in the window's pending bytes
  };
  std::string label;
  std::unique_ptr<EventPage> page;
  std::shared_ptr<Ledger> ledger;
  std::deque<Item> items;
  std::unordered_map<std::string, uint64_t> held;  // event -> its hold
  uint64_t holds = 0;
  bool delivering = false;
  bool gone = false;  // the window (or the outbox) is gone: late completions do nothing

  void forget_items() {
    for (const auto& item : items)
      if (item.targeted) ledger->forget(label, item.event, item.text->size());
    items.clear();
  }
  void release_all() {
    for (const auto& [event, hold] : held) ledger->set_held(label, event, false);
    held.clear();
  }
};

void EventOutbox::Ledger::forget(const std::string& label, const std::string& event, size_t bytes) {
  if (bytes == 0) return;
  std::lock_guard lock(mutex);
  auto it = pending.find({label, event});
  if (it == pending.end()) return;
  it->second -= std::min(it->second, bytes);
  if (it->second == 0) pending.erase(it);
}

void EventOutbox::Ledger::set_held(const std::string& label, const std::string& event, bool is_held) {
  std::lock_guard lock(mutex);
  if (is_held) held.insert({label, event});
  else held.erase({label, event});
}

EventOutbox::EventOutbox(Post post) : post_(std::move(post)) {}

EventOutbox::~EventOutbox() {
  for (const auto& mailbox : mailboxes_) mailbox->gone = true;
}

void EventOutbox::enqueue(std::optional<std::string> target, const std::string& event, std::string item) {
  auto text = std::make_shared<const std::string>(std::move(item));
  bool schedule = false;
  {
    std::lock_guard lock(ledger_->mutex);
    schedule = ledger_->queued.empty();
    if (target) ledger_->pending[{*target, event}] += text->size();
    else ledger_->broadcast_bytes += text->size();
    ledger_->queued.push_back(Queued{std::move(target), event, std::move(text)});
  }
  // One flush per main-loop turn hands everything queued until then to the
  // windows' mailboxes.
  if (schedule) {
    post_([this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) flush();
    });
  }
}

size_t EventOutbox::pending_bytes(const std::optional<std::string>& label, const std::string& event) {
  std::lock_guard lock(ledger_->mutex);
  if (!label) return ledger_->broadcast_bytes;
  // While the page holds the event, whatever more its producer sends only
  // adds to the wait: it counts as past any limit.
  if (ledger_->held.contains({*label, event})) return std::numeric_limits<size_t>::max();
  auto it = ledger_->pending.find({*label, event});
  return it == ledger_->pending.end() ? 0 : it->second;
}

void EventOutbox::open(const std::string& label, std::unique_ptr<EventPage> page) {
  auto mailbox = std::make_shared<Mailbox>();
  mailbox->label = label;
  mailbox->page = std::move(page);
  mailbox->ledger = ledger_;
  mailboxes_.push_back(std::move(mailbox));
}

void EventOutbox::close(const std::string& label) {
  if (auto mailbox = find(label)) {
    mailbox->gone = true;
    std::erase(mailboxes_, mailbox);
  }
  std::lock_guard lock(ledger_->mutex);
  std::erase_if(ledger_->pending, [&](const auto& entry) { return entry.first.first == label; });
  std::erase_if(ledger_->held, [&](const auto& held) { return held.first == label; });
}

void EventOutbox::drop_undelivered(const std::string& label) {
  if (auto mailbox = find(label)) {
    mailbox->forget_items();
    mailbox->release_all();
  }
}

std::shared_ptr<EventOutbox::Mailbox> EventOutbox::find(const std::string& label) const {
  for (const auto& mailbox : mailboxes_)
    if (mailbox->label == label) return mailbox;
  return nullptr;
}

void EventOutbox::flush() {
  std::vector<Queued> queued;
  {
    std::lock_guard lock(ledger_->mutex);
    queued.swap(ledger_->queued);
    ledger_->broadcast_bytes = 0;
  }
  for (auto& event : queued) {
    if (!event.target) {
      for (const auto& mailbox : mailboxes_) mailbox->items.push_back({event.item, event.event, false});
    } else if (auto mailbox = find(*event.target)) {
      mailbox->items.push_back({std::move(event.item), std::move(event.event), true});
    } else {
      ledger_->forget(*event.target, event.event, event.item->size());  // the window is gone
    }
  }
  // Copied: a page's completion never runs inside deliver, but stay safe.
  const auto mailboxes = mailboxes_;
  for (const auto& mailbox : mailboxes) deliver_next(mailbox);
}

void EventOutbox::deliver_next(const std::shared_ptr<Mailbox>& mailbox) {
  if (mailbox->gone || mailbox->delivering || mailbox->items.empty()) return;
  std::vector<Mailbox::Item> batch;
  size_t bytes = 0;
  std::deque<Mailbox::Item> waiting;
  auto& items = mailbox->items;
  while (!items.empty() && (batch.empty() || bytes < kBatchBytes)) {
    Mailbox::Item item = std::move(items.front());
    items.pop_front();
    if (mailbox->held.contains(item.event) || (!item.targeted && !waiting.empty())) {
      waiting.push_back(std::move(item));
      continue;
    }
    bytes += item.text->size();
    batch.push_back(std::move(item));
  }
  // What waits goes back in front, in its order.
  items.insert(items.begin(), std::make_move_iterator(waiting.begin()),
               std::make_move_iterator(waiting.end()));
  if (batch.empty()) return;  // everything waits for a release
  std::vector<const std::string*> texts;
  texts.reserve(batch.size());
  for (const auto& item : batch) texts.push_back(item.text.get());
  mailbox->delivering = true;
  for (const auto& item : batch)
    if (item.targeted) mailbox->ledger->forget(mailbox->label, item.event, item.text->size());
  mailbox->page->deliver(texts, [mailbox, batch = std::move(batch)](std::vector<std::string> held) {
    if (mailbox->gone) return;
    mailbox->delivering = false;
    for (auto& event : held) hold(mailbox, std::move(event));
    deliver_next(mailbox);
  });
}

// Holds `event` until the page releases it.
void EventOutbox::hold(const std::shared_ptr<Mailbox>& mailbox, std::string event) {
  const uint64_t id = ++mailbox->holds;
  mailbox->held[event] = id;
  mailbox->ledger->set_held(mailbox->label, event, true);
  mailbox->page->await_release(event, [mailbox, event, id] {
    if (mailbox->gone) return;
    auto it = mailbox->held.find(event);
    if (it == mailbox->held.end() || it->second != id) return;  // a later hold, or dropped
    mailbox->held.erase(it);
    mailbox->ledger->set_held(mailbox->label, event, false);
    deliver_next(mailbox);
  });
}

}  // namespace quillpane::shell::gtk
