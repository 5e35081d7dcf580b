/*
 * Checks both halves of keeping windows across a restart: restoring them from saved sessions, and
 * the snapshot written when the program quits. Most tests save a list of sessions, call
 * restore_window_sessions and then look at the windows and at the registry's tab owners. The quit
 * test goes the other way, setting up windows and tab orders, requesting an exit and reading back
 * what was saved. Position checks call validated_position directly with made-up monitors, and one
 * test uses a shell that fails all geometry reads.
 */
#include "lib/windows/session_restore.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "config/sessions.hpp"
#include "lib/windows/quit_snapshot.hpp"
#include "lib/windows/windows_test_support.hpp"
#include "worktree/records.hpp"

namespace quillpane::windows {
namespace {

using config::sessions::WindowSession;

// Only place, size and scale matter to these tests, so all monitors share one name.
shell::Monitor monitor(int32_t x, int32_t y, uint32_t w, uint32_t h, double scale = 1.0) {
  return {"m", {x, y}, {w, h}, scale};
}

TEST(ValidatedPositionTest, CentreMustLieOnAMonitor) {
  // The second monitor sits to the right of the first and 200 higher: it covers x from 1920 to
  // 3199 and y from -200 to 823.
  const std::vector<shell::Monitor> two{monitor(0, 0, 1920, 1080), monitor(1920, -200, 1280, 1024)};
  struct Case {
    int32_t x, y;
    uint32_t w, h;
    shell::PhysicalPosition expected;
  };
  // The centre is the corner plus half the size. Case two gives (2200, 0), on the second monitor;
  // (0, 780) with height 600 gives y = 1080, one past the first monitor's last row. In the last
  // case -2147483648 + 2147483647 is -1 on both axes, a single pixel outside.
  for (const auto& c : {
           Case{100, 50, 800, 600, {100, 50}},
           Case{2000, -150, 400, 300, {2000, -150}},      // on the second monitor
           Case{-400, 0, 800, 600, {-400, 0}},            // centre exactly on the left edge: inside
           Case{1520, 500, 800, 600, {1520, 500}},        // centre 1920 is the second monitor's left edge
           Case{3000, 1000, 800, 600, {100, 100}},        // centre outside every monitor
           Case{0, 780, 800, 600, {100, 100}},            // centre exactly on the bottom edge: outside
           Case{std::numeric_limits<int32_t>::max(), 0, 4000000000u, 10, {100, 100}},  // no 32-bit overflow
           Case{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 4294967295u,
                4294967295u, {100, 100}},
       }) {
    EXPECT_EQ(validated_position(c.x, c.y, c.w, c.h, two), c.expected) << c.x << "," << c.y;
  }
  // The fallback is relative to the first monitor, not to the origin: -1920 + 100 and 40 + 100.
  EXPECT_EQ(validated_position(5000, 5000, 10, 10, {monitor(-1920, 40, 1920, 1080)}),
            (shell::PhysicalPosition{-1820, 140}));
  EXPECT_EQ(validated_position(10, 10, 10, 10, {}), (shell::PhysicalPosition{100, 100}));
}

class SessionRestoreTest : public testing::WindowsFixture {
 protected:
  // The braces fill WindowSession in member order, so a member added in the middle would shift the
  // values here. Without x and y the session counts as having no saved position.
  static WindowSession session(std::string label, std::string type, std::vector<std::string> ids,
                               std::optional<int32_t> x = std::nullopt, std::optional<int32_t> y = std::nullopt,
                               uint32_t w = 900, uint32_t h = 700, bool maximized = false) {
    return {std::move(label), std::move(type), std::move(ids), std::nullopt, x, y, w, h, maximized};
  }
  // Writes only the database record; the path is plain text and no directory is made here.
  static void save_worktree(const std::string& id, const std::string& project) {
    worktree::WorktreeConfig w;
    w.id = id;
    w.project_id = project;
    w.branch_name = "b-" + id;
    w.path = "/tmp/" + id;
    w.created_at = w.updated_at = "2024-01-01T00:00:00Z";
    ASSERT_TRUE(worktree::db_save(w));
  }
};

TEST_F(SessionRestoreTest, MainWindowTakesBackItsOuterGeometry) {
  // The tab id is there to show that a main session's ids are not claimed: the registry has no
  // owner for it afterwards.
  ASSERT_TRUE(config::sessions::replace_all_sessions({session("main", "main", {"ignored"}, 300, 200, 1400, 900, true)}));
  restore_window_sessions(shell);
  auto main = shell.window("main");
  EXPECT_EQ(main->position, (shell::PhysicalPosition{300, 200}));
  EXPECT_EQ(main->size, (shell::PhysicalSize{1400, 900}));  // applied as the outer size
  EXPECT_TRUE(main->maximized);
  EXPECT_EQ(registry().get_owner("ignored"), std::nullopt);
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"main"});
}

TEST_F(SessionRestoreTest, MainWithoutPositionOnlyChangesSize) {
  ASSERT_TRUE(shell.set_position("main", {7, 8}));
  // Only y is saved. Half a position is not used, so the window stays at (7, 8) while its size
  // changes.
  ASSERT_TRUE(config::sessions::replace_all_sessions({session("main", "main", {}, std::nullopt, 5, 1000, 700)}));
  restore_window_sessions(shell);
  EXPECT_EQ(shell.window("main")->position, (shell::PhysicalPosition{7, 8}));
  EXPECT_EQ(shell.window("main")->size, (shell::PhysicalSize{1000, 700}));
  EXPECT_FALSE(shell.window("main")->maximized);
}

TEST_F(SessionRestoreTest, TabWindowsReopenWithTheirValidTabs) {
  save_project("p1");
  save_project("p2");
  // Temporary, so neither this project nor its worktree wt-of-tmp may come back.
  save_project("tmp", true);
  save_worktree("w1", "p1");
  save_worktree("wt-of-tmp", "tmp");
  // A scale of 2 makes logical and physical sizes differ, so a mix-up of the two would show.
  shell.set_monitors({monitor(0, 0, 1920, 1080, 2.0)});
  // The order matters: group-2 and group-3 both hold w1, and the later claim must win.
  ASSERT_TRUE(config::sessions::replace_all_sessions({
      session("project-p1-1", "dedicated", {"p1"}, 40, 30, 1000, 760),
      session("group-2", "group", {"gone", "w1"}),                            // only a worktree is left
      session("group-3", "group", {"p2", "w1", "p2", "tmp"}, 5000, 5000, 800, 600, true),
      session("project-tmp-4", "dedicated", {"tmp", "wt-of-tmp"}),           // nothing valid: not reopened
  }));
  restore_window_sessions(shell);

  auto single = shell.window("project-p1-1");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->options.url, "/?project=p1");
  EXPECT_EQ(single->title, "QuillPane");
  // No minimum size is asked for on a restored window.
  EXPECT_FALSE(single->options.min_inner_size);
  EXPECT_EQ(single->position, (shell::PhysicalPosition{40, 30}));
  // 1000 / 2 and 760 / 2.
  EXPECT_EQ(single->options.inner_size.width, 500);  // logical at the monitor's scale
  EXPECT_EQ(single->options.inner_size.height, 380);
  EXPECT_EQ(single->size, (shell::PhysicalSize{1000, 760}));  // then set as the outer size

  auto worktree_only = shell.window("group-2");
  ASSERT_TRUE(worktree_only);
  // Dropping "gone" leaves one key, so the group window gets the single-tab URL, naming the
  // worktree along with its project.
  EXPECT_EQ(worktree_only->options.url, "/?project=p1&worktree=w1");
  EXPECT_EQ(worktree_only->position, (shell::PhysicalPosition{100, 100}));  // no saved position

  auto several = shell.window("group-3");
  ASSERT_TRUE(several);
  // tmp is dropped, w1 turns into its project p1, and the repeated p2 stays.
  EXPECT_EQ(several->options.url, "/?projects=p2,p1,p2");
  EXPECT_EQ(several->position, (shell::PhysicalPosition{100, 100}));  // centre off every monitor
  EXPECT_TRUE(several->maximized);

  EXPECT_FALSE(shell.window_exists("project-tmp-4"));
  // Claims use the tab keys themselves. The group windows show p1 in their URLs but claimed only
  // w1, so p1 stays with its own window.
  EXPECT_EQ(registry().get_owner("p1"), "project-p1-1");
  EXPECT_EQ(registry().get_owner("w1"), "group-3");  // the later window in load order wins
  EXPECT_EQ(registry().get_owner("p2"), "group-3");
  EXPECT_EQ(registry().get_owner("tmp"), std::nullopt);
  EXPECT_EQ(registry().get_owner("gone"), std::nullopt);
}

TEST_F(SessionRestoreTest, AWindowThatCannotBeBuiltGivesItsClaimsBack) {
  save_project("p1");
  save_project("p2");
  // "main" exists already, so a tab window saved under that label fails.
  ASSERT_TRUE(config::sessions::replace_all_sessions({
      session("group-1", "group", {"p1"}),
      session("main", "dedicated", {"p1", "p2"}),
      session("project-p2-3", "dedicated", {"p2"}),
  }));
  // group-1 claims p1, then the entry labelled "main" claims p1 and p2 and fails to build. Its
  // type is "dedicated", so it takes the tab window path despite its label.
  restore_window_sessions(shell);
  // Back with its holder from before the failed entry, not left without an owner.
  EXPECT_EQ(registry().get_owner("p1"), "group-1");
  EXPECT_EQ(registry().get_owner("p2"), "project-p2-3");
  // The failure did not stop the entries after it.
  EXPECT_TRUE(shell.window_exists("project-p2-3"));
}

TEST_F(SessionRestoreTest, NoSessionsRestoresNothing) {
  // Nothing has been saved, so the call returns before it reads projects or monitors.
  restore_window_sessions(shell);
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"main"});
}

TEST_F(SessionRestoreTest, QuitSnapshotSavesTabWindowsAndMarksQuitting) {
  ASSERT_TRUE(shell.set_position("main", {10, 20}));
  ASSERT_TRUE(shell.set_outer_size("main", {1300, 900}));
  // A negative coordinate must survive saving and loading.
  ASSERT_TRUE(shell.create_window({.label = "project-a-1", .position = shell::PhysicalPosition{-50, 60}}));
  ASSERT_TRUE(shell.set_outer_size("project-a-1", {800, 600}));
  ASSERT_TRUE(shell.maximize("project-a-1"));
  ASSERT_TRUE(shell.create_window({.label = "group-2"}));
  ASSERT_TRUE(shell.create_window({.label = "project-b-3"}));  // every tab moved away
  ASSERT_TRUE(shell.create_window({.label = "notes-4"}));
  ASSERT_TRUE(shell.create_window({.label = "ghost-5"}));
  // The tab order supplies the saved ids. project-b-3 has an empty one and is left out, and so is
  // notes-4, which has a tab but whose label is of neither the project nor the group kind.
  registry().set_tab_order("project-a-1", {"a", "wa"});
  registry().set_tab_order("group-2", {"g1", "g2"});
  registry().set_tab_order("project-b-3", {});
  registry().set_tab_order("notes-4", {"n"});
  // An older saved session, to show that the snapshot replaces the list instead of adding to it.
  ASSERT_TRUE(config::sessions::replace_all_sessions({session("project-old-0", "dedicated", {"x"})}));

  // The exit request both writes the snapshot and destroys the windows, so the saved list is read
  // afterwards.
  shell.request_exit(0);
  EXPECT_TRUE(APP_QUITTING.load());
  auto saved = config::sessions::load_sessions();
  // Sorted by label so that the checks do not depend on the order in which sessions are loaded.
  std::sort(saved.begin(), saved.end(), [](auto& a, auto& b) { return a.window_label < b.window_label; });
  // Three of the six open windows.
  ASSERT_EQ(saved.size(), 3u);
  // This window was given no geometry, so the values are what the test shell reports for a new
  // window.
  EXPECT_EQ(saved[0], session("group-2", "group", {"g1", "g2"}, 0, 0, 800, 600));
  EXPECT_EQ(saved[1], session("main", "main", {}, 10, 20, 1300, 900));
  EXPECT_EQ(saved[2], session("project-a-1", "dedicated", {"a", "wa"}, -50, 60, 800, 600, true));
  // Windows destroyed by the exit keep their saved sessions.
  EXPECT_TRUE(shell.window_labels().empty());
}

// A window whose geometry cannot be read is saved with the defaults.
class BlindShell : public shell::MemoryShell {
 public:
  using MemoryShell::MemoryShell;
  // All three reads fail, so a value in the snapshot cannot have come from the window.
  Result<shell::PhysicalPosition> outer_position(const std::string&) override { return err("no"); }
  Result<shell::PhysicalSize> outer_size(const std::string&) override { return err("no"); }
  Result<bool> is_maximized(const std::string&) override { return err("no"); }
};

// A plain TEST, because the fixture would set up the registry that has to be absent here.
TEST(QuitSnapshotTest, UnreadableGeometryFallsBackToDefaults) {
  testing::reset_window_cells();
  db::testing::TempDir dir;
  BlindShell shell(dir.path());
  // Opened maximized on purpose: the snapshot still says false, since the state could not be read.
  ASSERT_TRUE(shell.create_window({.label = "main", .maximized = true}));
  auto snapshot = snapshot_window_session(shell, "main");
  ASSERT_TRUE(snapshot);  // the registry is not set: no tab keys, main saved all the same
  // No position at all rather than a made-up one, and a size of 1200 by 800.
  EXPECT_EQ(*snapshot, (WindowSession{"main", "main", {}, std::nullopt, std::nullopt, std::nullopt, 1200, 800, false}));
  ASSERT_TRUE(shell.create_window({.label = "group-1"}));
  // Unlike main, a group window without tab keys is not worth an entry, so the snapshot is empty.
  EXPECT_FALSE(snapshot_window_session(shell, "group-1"));
}

}  // namespace
}  // namespace quillpane::windows
