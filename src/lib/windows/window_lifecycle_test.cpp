/*
 * Destroys windows of the in-memory shell and checks what the clean-up leaves behind. A test
 * plants claims, saved sessions or terminal sessions for a window, destroys it, then looks at the
 * result in two stages. Releases, the tab-order announcement and the saved-session delete are
 * checked straight after destroy_window. Project deletion and the end of shells run as tasks, so
 * those checks poll with eventually(), or drain the workers first when nothing should happen.
 */
#include "lib/windows/window_lifecycle.hpp"

#include <gtest/gtest.h>

#include "config/sessions.hpp"
#include "lib/windows/windows_test_support.hpp"

namespace quillpane::windows {
namespace {

class WindowLifecycleTest : public testing::WindowsFixture {
 protected:
  void spawn_session(const std::string& id, const std::string& window) {
    // A failed ASSERT marks the test as failed but leaves only this helper; the test body carries
    // on.
    ASSERT_TRUE(manager().spawn(id, dir.path().string(), 80, 24, shell, window, "/bin/sh"));
  }
  static void save_window_session(const std::string& label) {
    ASSERT_TRUE(config::sessions::save_session({label, "dedicated", {"x"}, std::nullopt, 1, 2, 800, 600, false}));
  }
  static bool has_saved_session(const std::string& label) {
    for (const auto& s : config::sessions::load_sessions())
      if (s.window_label == label) return true;
    return false;
  }
  static bool project_exists(const std::string& id) {
    auto projects = config::storage::list();
    for (const auto& p : *projects)
      if (p.id == id) return true;
    return false;
  }
};

TEST_F(WindowLifecycleTest, ClosingAProjectWindowCleansUpAfterIt) {
  save_project("tmp", true);
  save_project("kept");
  ASSERT_TRUE(shell.create_window({.label = "project-tmp-1"}));
  registry().force_claim("tmp", "project-tmp-1");
  registry().force_claim("kept", "project-tmp-1");
  registry().force_claim("wt-1", "project-tmp-1");  // a worktree key matches no project
  registry().force_claim("other", "main");
  registry().set_tab_order("project-tmp-1", {"tmp", "kept", "wt-1"});
  save_window_session("project-tmp-1");
  spawn_session("tmp-1", "project-tmp-1");
  // The id resembles the released key "kept", but the owner is "main". It must outlive the closed
  // window, which shows that sessions end by owning window and not by project.
  spawn_session("kept-1", "main");

  ASSERT_TRUE(shell.destroy_window("project-tmp-1"));

  // Released and announced on the spot.
  EXPECT_EQ(registry().get_owner("tmp"), std::nullopt);
  EXPECT_EQ(registry().get_owner("other"), "main");
  EXPECT_TRUE(registry().get_tab_order_for_window("project-tmp-1").empty());
  auto order = events("tab-order-changed");
  ASSERT_EQ(order.size(), 1u);
  // An empty target means the event was not addressed to one particular window.
  EXPECT_FALSE(order[0].target);
  EXPECT_EQ(order[0].payload.dump(), R"({"source":"project-tmp-1"})");
  EXPECT_FALSE(has_saved_session("project-tmp-1"));

  // The tasks: the temporary project goes, the window's shell ends.
  ASSERT_TRUE(eventually([&] { return !events("projects-changed").empty(); }));
  // The wait above ends at the announcement, and the project checks below do not poll. They rely
  // on the event coming after the deletion.
  auto changed = events("projects-changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_FALSE(changed[0].target);
  EXPECT_EQ(changed[0].payload.dump(), R"({"source":"project-tmp-1"})");
  EXPECT_FALSE(project_exists("tmp"));
  EXPECT_TRUE(project_exists("kept"));
  // Ending the shell is a separate task that may finish before or after the deletion, so it gets
  // its own wait.
  EXPECT_TRUE(eventually([&] { return !manager().exists("tmp-1"); }));
  EXPECT_TRUE(manager().exists("kept-1"));
}

TEST_F(WindowLifecycleTest, NormalProjectsStayAndOnlyTabWindowsAnnounce) {
  save_project("kept");
  // The last three labels are near misses: "projectx-4" lacks the dash of "project-", and "Main"
  // and "mainly" are not exactly "main". Of all six, just "project-k-1" may announce a tab order,
  // yet each loses its saved session.
  for (const std::string label : {"project-k-1", "notes-2", "ghost-3", "projectx-4", "Main", "mainly"})
    ASSERT_TRUE(shell.create_window({.label = label}));
  registry().force_claim("kept", "project-k-1");
  for (const std::string label : {"project-k-1", "notes-2", "ghost-3", "projectx-4", "Main", "mainly"}) {
    save_window_session(label);
    ASSERT_TRUE(shell.destroy_window(label));
    EXPECT_FALSE(has_saved_session(label)) << label;
  }
  auto order = events("tab-order-changed");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].payload["source"], "project-k-1");
  // Give the tasks time to run: no project goes, nothing is announced.
  testing::drain_runtime_workers();
  EXPECT_TRUE(project_exists("kept"));
  EXPECT_TRUE(events("projects-changed").empty());
}

TEST_F(WindowLifecycleTest, WhileQuittingSavedSessionsStayButShellsStillEnd) {
  save_project("tmp", true);
  ASSERT_TRUE(shell.create_window({.label = "group-1"}));
  registry().force_claim("tmp", "group-1");
  save_window_session("group-1");
  spawn_session("tmp-1", "group-1");
  // Set after the fixture's reset, which clears the flag; TearDown clears it again for the next
  // test.
  APP_QUITTING.store(true);

  ASSERT_TRUE(shell.destroy_window("group-1"));
  EXPECT_TRUE(has_saved_session("group-1"));
  EXPECT_EQ(events("tab-order-changed").size(), 1u);
  // Both effects sit in one condition because the two tasks may finish in either order.
  EXPECT_TRUE(eventually([&] { return !manager().exists("tmp-1") && !project_exists("tmp"); }));
  EXPECT_TRUE(eventually([&] { return events("projects-changed").size() == 1; }));
}

TEST_F(WindowLifecycleTest, WithoutCellsOnlyTheAnnouncementAndSessionDeleteRemain) {
  ASSERT_TRUE(shell.create_window({.label = "group-1"}));
  save_window_session("group-1");
  // From here on registry() and manager() must not be used, since both dereference the cells
  // emptied here.
  registry::PROJECT_REGISTRY.reset_for_tests();
  pty::PTY_MANAGER.reset_for_tests();
  ASSERT_TRUE(shell.destroy_window("group-1"));
  EXPECT_EQ(events("tab-order-changed").size(), 1u);
  EXPECT_FALSE(has_saved_session("group-1"));
}

TEST_F(WindowLifecycleTest, TheLastWindowGoingEndsTheApplication) {
  ASSERT_TRUE(shell.create_window({.label = "project-a-1"}));
  registry().set_tab_order("project-a-1", {"a"});
  // One window is still open after this, so no exit is requested yet, even though "main" is the
  // one that went.
  ASSERT_TRUE(shell.destroy_window("main"));
  EXPECT_FALSE(shell.exit_requested());
  ASSERT_TRUE(shell.destroy_window("project-a-1"));
  EXPECT_TRUE(shell.exit_requested());
  EXPECT_TRUE(APP_QUITTING.load());
  EXPECT_TRUE(config::sessions::load_sessions().empty());
}

}  // namespace
}  // namespace quillpane::windows
