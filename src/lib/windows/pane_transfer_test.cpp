/*
 * Drives pane moves from a project window with a live shell session to a group window, checking
 * who owns the session along the way. The success path and the rejected offers go through the
 * shell's named commands, while the failing endings call transfer_pane_to_window directly so that
 * they can set a short limit. Outcomes are read from the emitted events, the terminal manager and
 * the answer.
 */
#include "lib/windows/pane_transfer.hpp"

#include <gtest/gtest.h>

#include <future>

#include "lib/windows/windows_test_support.hpp"

namespace quillpane::windows {
namespace {

using namespace std::chrono_literals;

// Starts each test with session P-1 owned by project-s-1 and with group-2 open as the target.
class PaneTransferTest : public testing::WindowsFixture {
 protected:
  void SetUp() override {
    WindowsFixture::SetUp();
    ASSERT_TRUE(shell.create_window({.label = "project-s-1"}));
    ASSERT_TRUE(shell.create_window({.label = "group-2"}));
    ASSERT_TRUE(manager().spawn("P-1", dir.path().string(), 80, 24, shell, "project-s-1", "/bin/sh"));
  }
  using Sent = std::vector<std::pair<std::string, std::string>>;
  Sent sent() const {
    Sent out;
    // Events starting with pty- are skipped, so the running shell's activity does not disturb
    // exact comparisons of the rest.
    for (const auto& e : shell.events())
      if (e.event.rfind("pty-", 0) != 0) out.emplace_back(e.target.value_or("*") + " " + e.event, e.payload.dump());
    return out;
  }
  // Offers pane 1 of tab P to group-2; the answer comes once the transfer ends.
  std::future<shell::CallAnswer> offer() {
    // Both session ids are P-1 here, so a later take as G-1 shows that the target's id wins over
    // the proposed one.
    return shell.invoke("project-s-1", "transfer_pane_to_window",
                        {{"sourceProjectId", "P"}, {"paneId", "1"}, {"oldSessionId", "P-1"}, {"newSessionId", "P-1"},
                         {"sourceWindow", "project-s-1"}, {"targetWindow", "group-2"}, {"paneData", R"({"id":"1"})"}});
  }
  // The transfer id of the last offer that reached the target.
  std::string offered_id() {
    std::string id;
    EXPECT_TRUE(eventually([&] {
      // The newest pane-receive counts; a missing id reads as an empty string and keeps the wait
      // going.
      auto received = events("pane-receive");
      if (!received.empty()) id = received.back().payload.value("transferId", "");
      return !id.empty();
    }));
    return id;
  }
  static bool answered(std::future<shell::CallAnswer>& answer) { return answer.wait_for(0s) == std::future_status::ready; }
  // Holds both before a take and after a session is given back: P-1 exists under its source window
  // and G-1 does not.
  void expect_with_source(const char* when) {
    EXPECT_TRUE(manager().exists("P-1")) << when;
    EXPECT_FALSE(manager().exists("G-1")) << when;
    EXPECT_EQ(manager().get_session_window("P-1"), "project-s-1") << when;
  }
};

TEST_F(PaneTransferTest, TheSourceIsAnsweredOnlyOnceTheTargetHasInsertedThePane) {
  auto answer = offer();
  const std::string id = offered_id();
  // The payload can be compared as text because dump writes object keys in sorted order; the pane
  // data stays an escaped string inside it.
  EXPECT_EQ(sent(), (Sent{{"group-2 pane-receive",
                           R"({"newSessionId":"P-1","oldSessionId":"P-1","paneData":"{\"id\":\"1\"}","paneId":"1","sourceProjectId":"P","transferId":")" +
                               id + R"("})"}}));
  expect_with_source("offered");

  // Only the target may take it, once.
  EXPECT_EQ(call("main", "take_transferred_pane", {{"transferId", id}, {"sessionId", "G-1"}}).value,
            "No pane transfer " + id + " waits for window main");
  auto taken = call("group-2", "take_transferred_pane", {{"transferId", id}, {"sessionId", "G-1"}});
  ASSERT_TRUE(taken.ok) << taken.value;
  EXPECT_FALSE(manager().exists("P-1"));
  EXPECT_EQ(manager().get_session_window("G-1"), "group-2");
  // The first take left the transfer in Taken, so even the right window with the same id is
  // refused.
  EXPECT_FALSE(call("group-2", "take_transferred_pane", {{"transferId", id}, {"sessionId", "G-1"}}).ok);
  // Running the queued work first gives a premature answer the chance to show; taking alone must
  // neither answer nor remove the pane.
  shell.run_pending();
  EXPECT_FALSE(answered(answer));
  EXPECT_EQ(events("pane-remove").size(), 0u);

  ASSERT_TRUE(call("group-2", "finish_pane_transfer", {{"transferId", id}, {"inserted", true}}).ok);
  ASSERT_TRUE(shell.wait(answer));
  auto result = answer.get();
  EXPECT_TRUE(result.ok) << result.value;
  EXPECT_EQ(sent().back(), (std::pair<std::string, std::string>{"project-s-1 pane-remove", R"({"paneId":"1","sourceProjectId":"P"})"}));
  EXPECT_EQ(manager().get_session_window("G-1"), "group-2");
  // Finishing erased the entry, so the second call no longer finds its id.
  EXPECT_FALSE(call("group-2", "finish_pane_transfer", {{"transferId", id}, {"inserted", true}}).ok);
}

TEST_F(PaneTransferTest, ATransferThatDoesNotEndWithAnInsertedPaneLeavesPaneAndSessionWithTheSource) {
  struct Case {
    const char* name;
    const char* take_as;  // none: the target never takes the session
    std::optional<bool> finish;
    std::string error;
  };
  // The two taken cases cover the rename back from G-1 to P-1, once through finish and once
  // through expiry. Where finish is empty, the 300 ms limit has to end the transfer.
  const Case cases[] = {
      {"declined at once", nullptr, false, "The window group-2 could not take the pane"},
      {"taken, then not inserted", "G-1", false, "The window group-2 could not take the pane"},
      {"never answered", nullptr, std::nullopt, "The window group-2 did not take the pane in time"},
      {"taken, never finished", "G-1", std::nullopt, "The window group-2 did not take the pane in time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An older pane-receive left in the list would let offered_id return the previous case's id.
    shell.clear_events();
    std::promise<Status> ended;
    auto answer = ended.get_future();
    transfer_pane_to_window(shell, {"P", "1", "P-1", "P-1", "project-s-1", "group-2", "{}"},
                            [&](Status s) { ended.set_value(std::move(s)); }, 300ms);
    const std::string id = offered_id();
    if (c.take_as) (void)take_transferred_pane("group-2", id, c.take_as);
    if (c.finish) EXPECT_TRUE(finish_pane_transfer(shell, "group-2", id, *c.finish));
    ASSERT_EQ(answer.wait_for(2s), std::future_status::ready);
    auto status = answer.get();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().rfind(c.error, 0), 0u) << status.error();
    expect_with_source(c.name);
    EXPECT_EQ(events("pane-remove").size(), 0u);
    // A late word from the target changes nothing.
    EXPECT_FALSE(finish_pane_transfer(shell, "group-2", id, true));
    expect_with_source("after a late finish");
  }
}

TEST_F(PaneTransferTest, AnOfferThatCannotBeMadeFailsAtOnce) {
  auto missing = call("main", "transfer_pane_to_window",
                      {{"sourceProjectId", "P"}, {"paneId", "1"}, {"oldSessionId", "nope"}, {"newSessionId", "x"},
                       {"sourceWindow", "a"}, {"targetWindow", "b"}, {"paneData", "{}"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "Session nope not found");
  // The session check comes before the emit, so no window hears of the offer.
  EXPECT_TRUE(sent().empty());

  // P-1 exists, so this failure comes from paneData being an object where the command needs text.
  auto object = call("main", "transfer_pane_to_window",
                     {{"sourceProjectId", "P"}, {"paneId", "1"}, {"oldSessionId", "P-1"}, {"newSessionId", "P-1"},
                      {"sourceWindow", "a"}, {"targetWindow", "b"}, {"paneData", {{"id", "1"}}}});
  EXPECT_FALSE(object.ok);
  EXPECT_EQ(object.value.rfind("invalid args `paneData` for command `transfer_pane_to_window`: ", 0), 0u);
}

}  // namespace
}  // namespace quillpane::windows
