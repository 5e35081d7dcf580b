/*
 * Checks a tab's move between windows through the "transfer_tab_to_window" command, as a page
 * would call it. The tests set owners in the registry and the session manager, make the call, then
 * compare the new owners and the order of the events sent. Most sessions here are only ids tied to
 * a window; the last test starts a real shell to show that the same process survives the move.
 * That test also covers which window may take the session up afterwards.
 */
#include "lib/windows/transfers.hpp"

#include <gtest/gtest.h>

#include "lib/windows/windows_test_support.hpp"

namespace quillpane::windows {
namespace {

class TransfersTest : public testing::WindowsFixture {
 protected:
  void SetUp() override {
    // The base set-up must run first, since the shell used below belongs to it.
    WindowsFixture::SetUp();
    ASSERT_TRUE(shell.create_window({.label = "project-s-1"}));
    ASSERT_TRUE(shell.create_window({.label = "group-2"}));
  }
  std::vector<std::pair<std::string, std::string>> sent() const {
    // Events whose name starts with "pty-" are left out; the rest become "target event" and the
    // payload text, in the order sent.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : shell.events())
      if (e.event.rfind("pty-", 0) != 0) out.emplace_back(e.target.value_or("*") + " " + e.event, e.payload.dump());
    return out;
  }
  using Sent = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(TransfersTest, WorktreeTabMovesWithItsSessionsByPrefix) {
  // The call names no source window, so this claim is where the source comes from.
  registry().force_claim("W", "project-s-1");
  // No shell runs behind these ids. The key is W, so W-1, W-2 and Wx-3 match by their beginning
  // and P-1 does not.
  for (const char* id : {"W-1", "W-2", "Wx-3", "P-1"}) manager().set_session_window(id, "project-s-1");
  manager().set_session_window("W-9", "main");  // other windows' sessions never move

  auto answer = call("main", "transfer_tab_to_window", {{"projectId", "P"}, {"worktreeId", "W"}, {"targetWindow", "group-2"}});
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, "null");
  EXPECT_EQ(registry().get_owner("W"), "group-2");
  for (const char* id : {"W-1", "W-2", "Wx-3"}) EXPECT_EQ(manager().get_session_window(id), "group-2") << id;
  // Same project and same window, but the tab that moves is the worktree's, so the project's
  // session stays.
  EXPECT_EQ(manager().get_session_window("P-1"), "project-s-1");
  EXPECT_EQ(manager().get_session_window("W-9"), "main");
  EXPECT_EQ(sent(), (Sent{{"group-2 tab-receive", R"({"projectId":"P","worktreeId":"W"})"},
                          {"project-s-1 tab-close", R"({"projectId":"P","worktreeId":"W"})"}}));
  EXPECT_TRUE(shell.window("group-2")->focused);
}

TEST_F(TransfersTest, ListedSessionsMoveAsListed) {
  registry().force_claim("P", "project-s-1");
  manager().set_session_window("P-1", "project-s-1");
  manager().set_session_window("third-1", "main");
  // third-1 belongs to main, not to the named source, and moves all the same. P-1 stays although
  // its id begins with the key, because a given list replaces the prefix search.
  auto answer = call("main", "transfer_tab_to_window",
                     {{"projectId", "P"}, {"sourceWindow", "project-s-1"}, {"targetWindow", "group-2"},
                      {"sessionIds", {"third-1", "not-a-session"}}});
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(manager().get_session_window("P-1"), "project-s-1");
  EXPECT_EQ(manager().get_session_window("third-1"), "group-2");
  // Listed ids are not checked for existence; the window is simply recorded.
  EXPECT_EQ(manager().get_session_window("not-a-session"), "group-2");
  EXPECT_EQ(sent(), (Sent{{"group-2 tab-receive", R"({"projectId":"P"})"},
                          {"project-s-1 tab-close", R"({"projectId":"P"})"}}));

  shell.clear_events();
  // No source is named this time. The first move made group-2 the owner, so tab-close goes there.
  ASSERT_TRUE(call("main", "transfer_tab_to_window",
                   {{"projectId", "P"}, {"targetWindow", "project-s-1"}, {"sessionIds", nlohmann::json::array()}})
                  .ok);
  EXPECT_EQ(manager().get_session_window("third-1"), "group-2");  // an empty list moves nothing
  EXPECT_EQ(sent(), (Sent{{"project-s-1 tab-receive", R"({"projectId":"P"})"},
                          {"group-2 tab-close", R"({"projectId":"P"})"}}));
}

TEST_F(TransfersTest, SourceComesFromTheRegistryWhenNotGiven) {
  // Neither a source nor an owner: the call fails before it claims or sends anything.
  auto unowned = call("main", "transfer_tab_to_window", {{"projectId", "P"}, {"targetWindow", "group-2"}});
  EXPECT_FALSE(unowned.ok);
  EXPECT_EQ(unowned.value, "No owner found for tab key P");
  EXPECT_TRUE(shell.events().empty());

  // A target that is not open: claims and events all the same, no focus.
  registry().force_claim("P", "main");
  ASSERT_TRUE(call("main", "transfer_tab_to_window", {{"projectId", "P"}, {"targetWindow", "project-gone-1"}}).ok);
  EXPECT_EQ(registry().get_owner("P"), "project-gone-1");
  EXPECT_EQ(sent(), (Sent{{"project-gone-1 tab-receive", R"({"projectId":"P"})"},
                          {"main tab-close", R"({"projectId":"P"})"}}));

  // Without a registry, the source can no longer be looked up.
  registry::PROJECT_REGISTRY.reset_for_tests();
  EXPECT_EQ(call("main", "transfer_tab_to_window", {{"projectId", "P"}, {"targetWindow", "group-2"}}).value,
            "Registry not initialized");
  // With the source named, the move goes on without the registry.
  EXPECT_TRUE(call("main", "transfer_tab_to_window", {{"projectId", "P"}, {"sourceWindow", "main"}, {"targetWindow", "group-2"}}).ok);
}

// A tab dragged out of its window into a new one and on to a third: the new
// window's page may take the shell up only while that window holds the tab.
TEST_F(TransfersTest, AWindowTheTabLeftCannotTakeItsShellBackNorEndItByClosing) {
  registry().force_claim("g", "project-s-1");
  ASSERT_TRUE(manager().spawn("g-pane", dir.path().string(), 80, 24, shell, "project-s-1", "/bin/sh"));
  // Compared again at the end: the same pid means the shell was neither ended nor restarted.
  const auto pid = manager().shell_pid("g-pane");
  // Acts as a window's page asking for the session. Naming the tab key has the request checked
  // against the tab's holder.
  auto take = [&](const std::string& window) {
    return call(window, "pty_set_session_window", {{"sessionId", "g-pane"}, {"windowLabel", window}, {"tabKey", "g"}});
  };

  auto created = call("project-s-1", "create_window",
                      {{"projectId", "g"}, {"projectName", "G"}, {"x", 10}, {"y", 10}, {"sessionIds", {"g-pane"}}});
  ASSERT_TRUE(created.ok) << created.value;
  // The command answers with the new window's label, needed as the source of the next move.
  const auto detached = created.json().get<std::string>();
  // Allowed, because the new window holds the tab at this point.
  EXPECT_TRUE(take(detached).ok);
  ASSERT_TRUE(call("project-s-1", "transfer_tab_to_window",
                   {{"projectId", "g"}, {"sourceWindow", detached}, {"targetWindow", "main"}})
                  .ok);

  // The detached window's page, late: refused, and the window then goes
  // without the shell, which main's page takes up.
  EXPECT_EQ(take(detached).value, "Tab g is held by window main");
  // The refused request changed nothing.
  EXPECT_EQ(manager().get_session_window("g-pane"), "main");
  ASSERT_TRUE(shell.destroy_window(detached));
  // Lets background work finish first; otherwise the pid check could pass before a late shutdown
  // of the shell.
  testing::drain_runtime_workers();
  EXPECT_EQ(manager().shell_pid("g-pane"), pid);
  EXPECT_TRUE(take("main").ok);
  EXPECT_EQ(manager().get_session_window("g-pane"), "main");
  // Without the tab named, a take is not checked.
  EXPECT_TRUE(call("project-s-1", "pty_set_session_window", {{"sessionId", "g-pane"}, {"windowLabel", "project-s-1"}}).ok);
  // The session moved even though main still holds the tab.
  EXPECT_EQ(manager().get_session_window("g-pane"), "project-s-1");
}

}  // namespace
}  // namespace quillpane::windows
