// Needs no display: the pages are fakes that record what they were handed.
#include "shell/gtk/event_outbox.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillpane::shell::gtk {
namespace {

constexpr size_t kHeld = std::numeric_limits<size_t>::max();

// What the fake pages were asked, in order, with the completions still to run.
struct PageLog {
  // An entry stays in the log after its completion ran; a null `done` marks it as answered, and
  // take and open_deliveries skip it.
  struct Delivery {
    std::string label;
    std::vector<std::string> items;
    std::function<void(std::vector<std::string>)> done;
  };
  struct Release {
    std::string label;
    std::string event;
    std::function<void()> done;
  };
  std::vector<Delivery> deliveries;
  std::vector<Release> releases;
};

class FakePage : public EventPage {
 public:
  FakePage(PageLog& log, std::string label) : log_(log), label_(std::move(label)) {}
  void deliver(const std::vector<const std::string*>& items,
               std::function<void(std::vector<std::string>)> done) override {
    std::vector<std::string> copies;
    // The pointed-to texts are owned by the batch that the outbox captures in `done`, so copies
    // are kept that outlast the completion.
    for (const auto* item : items) copies.push_back(*item);
    log_.deliveries.push_back({label_, std::move(copies), std::move(done)});
  }
  void await_release(const std::string& event, std::function<void()> done) override {
    log_.releases.push_back({label_, event, std::move(done)});
  }

 private:
  PageLog& log_;
  std::string label_;
};

class EventOutboxTest : public ::testing::Test {
 protected:
  EventOutboxTest() {
    for (const char* label : {"main", "other"})
      outbox.open(label, std::make_unique<FakePage>(log, label));
  }

  // The main loop's turn: the flushes posted so far run.
  void turn() {
    // Emptying `posted` first means a task posted during the loop would wait for the next turn
    // instead of changing the vector being walked.
    auto tasks = std::move(posted);
    posted.clear();
    for (auto& task : tasks) task();
  }
  // Completes the oldest delivery still open to `label`, holding `held`.
  std::vector<std::string> take(const std::string& label, std::vector<std::string> held = {}) {
    for (auto& d : log.deliveries) {
      if (d.label != label || !d.done) continue;
      // The completion can start the next delivery at once, which appends to log.deliveries and
      // may reallocate it. So `done` and the items are taken out beforehand, and `d` is not
      // touched after the call.
      auto done = std::move(d.done);
      d.done = nullptr;
      auto items = d.items;
      done(std::move(held));
      return items;
    }
    ADD_FAILURE() << "no open delivery to " << label;
    return {};
  }
  size_t open_deliveries(const std::string& label) const {
    size_t n = 0;
    for (const auto& d : log.deliveries) n += d.label == label && d.done ? 1 : 0;
    return n;
  }
  void release(const std::string& label, const std::string& event) {
    for (auto& r : log.releases) {
      if (r.label != label || r.event != event || !r.done) continue;
      auto done = std::move(r.done);
      // Cleared so that a later hold of the same event is matched by its own entry, not by this
      // answered one.
      r.done = nullptr;
      done();
      return;
    }
    ADD_FAILURE() << "no open hold of " << event << " in " << label;
  }

  // The log and `posted` are declared before the outbox, whose pages and post function refer to
  // them; members are destroyed in reverse order, so both outlive it.
  PageLog log;
  std::vector<std::function<void()>> posted;
  EventOutbox outbox{[this](std::function<void()> task) { posted.push_back(std::move(task)); }};
};

TEST_F(EventOutboxTest, OneDeliveryAtATimeAndBytesCountUntilHandedToThePage) {
  outbox.enqueue("main", "out", "a");
  outbox.enqueue("main", "out", "bb");
  EXPECT_EQ(posted.size(), 1u);  // one flush per turn, whatever was queued
  EXPECT_EQ(outbox.pending_bytes("main", "out"), 3u);
  turn();
  ASSERT_EQ(open_deliveries("main"), 1u);
  EXPECT_EQ(outbox.pending_bytes("main", "out"), 0u);  // on its way: the producer fills the next
  outbox.enqueue("main", "out", "ccc");
  turn();
  EXPECT_EQ(open_deliveries("main"), 1u);  // the next waits for the first
  EXPECT_EQ(outbox.pending_bytes("main", "out"), 3u);
  EXPECT_EQ(take("main"), (std::vector<std::string>{"a", "bb"}));
  // No turn was needed: completing the first delivery handed "ccc" to the page from within the
  // completion.
  EXPECT_EQ(outbox.pending_bytes("main", "out"), 0u);
  EXPECT_EQ(take("main"), (std::vector<std::string>{"ccc"}));
  EXPECT_EQ(outbox.pending_bytes("main", "out"), 0u);
  EXPECT_EQ(open_deliveries("other"), 0u);
}

TEST_F(EventOutboxTest, ABatchStopsAtItsByteLimit) {
  // Half the limit is 1 MiB. Two such items bring the batch to exactly 2 MiB, and filling goes on
  // only below the limit, so the third item and the tail form the second delivery.
  const std::string big(EventOutbox::kBatchBytes / 2, 'x');
  for (int i = 0; i < 3; ++i) outbox.enqueue("main", "out", big);
  outbox.enqueue("main", "out", "tail");
  turn();
  EXPECT_EQ(take("main").size(), 2u);
  EXPECT_EQ(take("main"), (std::vector<std::string>{big, "tail"}));
}

TEST_F(EventOutboxTest, AHeldEventHoldsBackOnlyItselfAndWhatGoesToEveryWindowAfterIt) {
  outbox.enqueue("main", "flood", "1");
  turn();
  take("main", {"flood"});
  EXPECT_EQ(outbox.pending_bytes("main", "flood"), kHeld);  // its producer stops at once
  EXPECT_EQ(outbox.pending_bytes("other", "flood"), 0u);

  outbox.enqueue("main", "flood", "2");
  outbox.enqueue("main", "echo", "a");
  outbox.enqueue(std::nullopt, "exit", "x");
  EXPECT_EQ(outbox.pending_bytes(std::nullopt, "exit"), 1u);
  outbox.enqueue("main", "echo", "b");
  turn();
  EXPECT_EQ(outbox.pending_bytes(std::nullopt, "exit"), 0u);  // handed to the windows
  // The mailbox of "main" holds 2, a, x, b. "2" waits because flood is held, and "x" waits because
  // it goes to every window and something before it waits; "a" and "b" are targeted and pass.
  EXPECT_EQ(take("main"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(take("other"), (std::vector<std::string>{"x"}));  // not held there
  // The completion looked for a next batch but found only "2" and "x", which both wait, so nothing
  // was sent.
  EXPECT_EQ(open_deliveries("main"), 0u);

  release("main", "flood");
  EXPECT_EQ(take("main"), (std::vector<std::string>{"2", "x"}));
  EXPECT_EQ(outbox.pending_bytes("main", "flood"), 0u);
}

TEST_F(EventOutboxTest, OnlyTheLatestHoldOfAnEventReleasesIt) {
  outbox.enqueue("main", "flood", "1");
  turn();
  take("main", {"flood"});
  // Nothing is queued here, so this release lifts the hold without starting a delivery.
  release("main", "flood");
  outbox.enqueue("main", "flood", "2");
  turn();
  take("main", {"flood"});  // held again
  // Each hold asks the page for its own release: the first request is answered, the second still
  // open.
  ASSERT_EQ(log.releases.size(), 2u);
  outbox.enqueue("main", "flood", "3");
  turn();
  EXPECT_EQ(open_deliveries("main"), 0u);
  release("main", "flood");
  EXPECT_EQ(take("main"), (std::vector<std::string>{"3"}));
}

TEST_F(EventOutboxTest, WhatWaitsForAPageThatIsGoneIsDropped) {
  struct Case {
    const char* name;
    std::function<void(EventOutbox&)> end;
    std::vector<std::string> late_answer;  // of the delivery in flight at the end
    bool delivers_after;                   // a new page takes later events
  };
  const std::vector<Case> cases = {
      {"page ended", [](EventOutbox& o) { o.drop_undelivered("main"); }, {}, true},
      {"window closed", [](EventOutbox& o) { o.close("main"); }, {"flood"}, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own log, task list and outbox, so deliveries[0] is that case's first
    // delivery.
    PageLog pages;
    std::vector<std::function<void()>> tasks;
    auto run = [&] {
      auto now = std::move(tasks);
      tasks.clear();
      for (auto& t : now) t();
    };
    EventOutbox box([&](std::function<void()> task) { tasks.push_back(std::move(task)); });
    box.open("main", std::make_unique<FakePage>(pages, "main"));
    box.enqueue("main", "flood", "1");
    run();
    box.enqueue("main", "flood", "22");
    box.enqueue("main", "echo", "a");
    // The first delivery is unanswered, so "22" and "a" stay in the mailbox and still count as
    // pending.
    run();
    ASSERT_EQ(pages.deliveries.size(), 1u) << c.name;
    auto in_flight = std::move(pages.deliveries[0].done);
    c.end(box);
    EXPECT_EQ(box.pending_bytes("main", "echo"), 0u) << c.name;
    // After drop_undelivered this answer ends the delivery in flight, which lets "b" go out later.
    // After close the mailbox is marked gone, so the answer returns early and its hold of flood is
    // ignored.
    in_flight(c.late_answer);
    EXPECT_EQ(box.pending_bytes("main", "flood"), 0u) << c.name;
    EXPECT_TRUE(pages.releases.empty()) << c.name;  // nothing is held for a window that is gone

    // With the window closed, flush finds no mailbox for "main" and takes the byte back off the
    // count.
    box.enqueue("main", "echo", "b");
    run();
    EXPECT_EQ(pages.deliveries.size(), c.delivers_after ? 2u : 1u) << c.name;
    if (c.delivers_after) {
      EXPECT_EQ(pages.deliveries.back().items, std::vector<std::string>{"b"}) << c.name;
    }
    EXPECT_EQ(box.pending_bytes("main", "echo"), 0u) << c.name;  // on its way, or nowhere to go
  }
}

TEST_F(EventOutboxTest, NoFlushRunsOnceTheOutboxIsGone) {
  auto box = std::make_unique<EventOutbox>([this](std::function<void()> task) { posted.push_back(std::move(task)); });
  box->open("main", std::make_unique<FakePage>(log, "main"));
  box->enqueue("main", "out", "a");
  // The posted flush is still in `posted`; it keeps only a weak pointer to the outbox's `alive_`,
  // finds it expired and does not touch the destroyed object.
  box.reset();
  turn();
  EXPECT_TRUE(log.deliveries.empty());
}

}  // namespace
}  // namespace quillpane::shell::gtk
