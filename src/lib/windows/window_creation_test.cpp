/*
 * Tests opening, closing, focusing and locating windows, mostly by sending commands with JSON
 * arguments through the fixture and then reading the shell, the registry and the session manager
 * for the effect. Answers arrive as JSON text, hence "null" for a command without a result and a
 * quoted string for a label. The build failure test instead calls the creation functions directly
 * on a shell of its own, and fills and resets the global registry and manager itself.
 */
#include "lib/windows/window_creation.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "lib/windows/window_actions.hpp"
#include "lib/windows/window_labels.hpp"
#include "lib/windows/windows_test_support.hpp"

namespace quillpane::windows {
namespace {

class WindowCreationTest : public testing::WindowsFixture {
 protected:
  // Uses EXPECT because ASSERT macros cannot be used in a function that returns a value; after a
  // failed answer the test goes on with an empty label.
  std::string created_label(const shell::CallAnswer& answer) {
    EXPECT_TRUE(answer.ok) << answer.value;
    return answer.ok ? answer.json().get<std::string>() : "";
  }
};

TEST_F(WindowCreationTest, ProjectWindowIsClaimedAndHandedItsSessionsBeforeItExists) {
  // Only "p-1" is given an owner here, so the session checks at the end cover one that is taken
  // over and one that is simply assigned.
  manager().set_session_window("p-1", "main");
  // Read before the call, so that the stamp inside the label has a lower bound.
  const uint64_t before = unix_millis_now();
  auto label = created_label(call("main", "create_window",
                                  {{"projectId", "3f2a9c1e-aaaa-bbbb"},
                                   {"projectName", "Shop"},
                                   {"sessionIds", {"p-1", "p-2"}}}));
  ASSERT_EQ(label.rfind("project-3f2a9c1e-", 0), 0u) << label;
  // The stamp starts at offset 17: eight characters of "project-", eight of the shortened ID and
  // one dash.
  EXPECT_GE(std::stoull(label.substr(17)), before);

  auto w = shell.window(label);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->options.url, "/?project=3f2a9c1e-aaaa-bbbb");
  EXPECT_EQ(w->title, "Shop - QuillPane");
  EXPECT_EQ(w->options.inner_size.width, 1200);
  EXPECT_EQ(w->options.inner_size.height, 800);
  ASSERT_TRUE(w->options.min_inner_size);
  EXPECT_EQ(w->options.min_inner_size->width, 800);
  EXPECT_EQ(w->options.min_inner_size->height, 600);
  EXPECT_TRUE(w->options.resizable);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(registry().get_owner("3f2a9c1e-aaaa-bbbb"), label);
  EXPECT_EQ(manager().get_session_window("p-1"), label);
  EXPECT_EQ(manager().get_session_window("p-2"), label);
}

TEST_F(WindowCreationTest, WorktreeTemporaryAndPositionedProjectWindows) {
  auto label = created_label(call("main", "create_window",
                                  {{"projectId", "abc"},
                                   {"projectName", "A"},
                                   {"worktreeId", "wt-1"},
                                   {"isTemporary", true},
                                   {"x", 100.9},
                                   {"y", -0.5},
                                   {"sessionIds", nlohmann::json::array()}}));
  auto w = shell.window(label);
  ASSERT_TRUE(w);
  EXPECT_EQ(label.rfind("project-abc-", 0), 0u);
  EXPECT_EQ(w->options.url, "/?project=abc&temporary=true&worktree=wt-1");
  EXPECT_EQ(registry().get_owner("wt-1"), label);  // the tab key, not the project
  EXPECT_EQ(registry().get_owner("abc"), std::nullopt);
  EXPECT_FALSE(w->visible);  // its caller shows it
  EXPECT_FALSE(w->options.focus);  // the drag's window keeps the keyboard
  // 100.9 becomes 100 and -0.5 becomes 0; rounding down would have given -1 for the second.
  EXPECT_EQ(w->position, (shell::PhysicalPosition{100, 0}));

  // Only one coordinate: visible, not moved.
  auto other = created_label(call("main", "create_window", {{"projectId", "abc"}, {"projectName", "A"}, {"x", 5}}));
  EXPECT_TRUE(shell.window(other)->visible);
  EXPECT_TRUE(shell.window(other)->options.focus);
  EXPECT_FALSE(shell.window(other)->options.position);
  // Both labels start with "project-abc-", so the stamp alone keeps them apart.
  EXPECT_NE(other, label);
}

TEST_F(WindowCreationTest, CoordinatesTruncateTowardZeroAndSaturate) {
  EXPECT_EQ(to_i32_saturating(-10.7), -10);
  EXPECT_EQ(to_i32_saturating(100.9), 100);
  EXPECT_EQ(to_i32_saturating(-0.5), 0);
  EXPECT_EQ(to_i32_saturating(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(to_i32_saturating(-1e12), std::numeric_limits<int32_t>::min());
  // NaN compares false with both limits, so it would reach the cast without a check of its own.
  EXPECT_EQ(to_i32_saturating(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(WindowCreationTest, GroupAndNotesWindows) {
  // "b" starts out with another window, so the owner check below also covers a forced takeover.
  registry().force_claim("b", "project-other-1");
  auto group = call("main", "create_group_window",
                    {{"projectIds", {"a", "b", "c"}}, {"groupName", "Team"}, {"sessionIds", {"a-1"}}});
  ASSERT_TRUE(group.ok) << group.value;
  EXPECT_EQ(group.value, "null");  // the label is not returned
  std::string label;
  // With no label in the answer, the new window has to be found by its prefix.
  for (const auto& l : shell.window_labels())
    if (l.rfind("group-", 0) == 0) label = l;
  ASSERT_FALSE(label.empty());
  auto w = shell.window(label);
  EXPECT_EQ(w->options.url, "/?projects=a,b,c");
  EXPECT_EQ(w->title, "Team - QuillPane");
  EXPECT_EQ(w->options.inner_size.width, 1200);
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(registry().get_owner(key), label) << key;
  EXPECT_EQ(manager().get_session_window("a-1"), label);

  // The empty list is refused before a label is made or a key claimed.
  auto empty = call("main", "create_group_window", {{"projectIds", nlohmann::json::array()}, {"groupName", "G"}});
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.value, "No project IDs provided");

  // "projectName" is no argument the command needs, and its presence does not fail the call.
  auto notes = created_label(call("main", "create_notes_window", {{"projectName", "ignored"}}));
  ASSERT_EQ(notes.rfind("notes-", 0), 0u);
  auto n = shell.window(notes);
  EXPECT_EQ(n->options.url, "/?notes=true");
  EXPECT_EQ(n->title, "Notes - QuillPane");
  EXPECT_EQ(n->options.inner_size.width, 960);
  EXPECT_EQ(n->options.inner_size.height, 540);
  EXPECT_EQ(n->options.min_inner_size->width, 400);
  EXPECT_EQ(n->options.min_inner_size->height, 300);
  auto for_project = created_label(call("main", "create_notes_window", {{"projectId", "p9"}}));
  EXPECT_EQ(shell.window(for_project)->options.url, "/?notes=true&project=p9");
}

// A shell whose window builds fail, as a label already in use would.
class RefusingShell : public shell::MemoryShell {
 public:
  using MemoryShell::MemoryShell;
  // The error text carries the label, which lets the test check which window was attempted.
  Status create_window(const shell::WindowOptions& options) override {
    if (options.label != "main") return err("cannot build " + options.label);
    return MemoryShell::create_window(options);
  }
};

TEST(WindowBuildFailureTest, GivesBackTheClaimsAndSessionsItWasHanded) {
  // The cells are globals that outlive a test, so they are reset before this one fills them and
  // again at its end.
  testing::reset_window_cells();
  db::testing::TempDir dir;
  RefusingShell shell(dir.path());
  registry::PROJECT_REGISTRY.set(std::make_unique<registry::ProjectRegistry>());
  pty::PTY_MANAGER.set(std::make_unique<pty::PtyManager>());
  auto& registry = *registry::PROJECT_REGISTRY.get();
  auto& manager = *pty::PTY_MANAGER.get();
  // Main holds both the tab key and the session beforehand; this is the state that a failed build
  // has to bring back.
  registry.force_claim("p", "main");
  manager.set_session_window("p-1", "main");

  // The request is filled by position: ID, name, no worktree, no x, no y, one session, temporary
  // flag unset.
  auto built = create_project_window(shell, {"p", "P", std::nullopt, std::nullopt, std::nullopt,
                                             std::vector<std::string>{"p-1"}, std::nullopt});
  ASSERT_FALSE(built);
  // Only the start is compared, because the stamp that ends the label is not known here.
  EXPECT_EQ(built.error().rfind("cannot build project-p-", 0), 0u);
  EXPECT_EQ(registry.get_owner("p"), "main");
  EXPECT_EQ(manager.get_session_window("p-1"), "main");

  // "q" is listed twice. The second claim finds the new label as holder, but only the first is
  // recorded, with no previous holder, so the undo leaves "q" free.
  auto group = create_group_window(shell, {"p", "q", "q"}, "G", std::nullopt);
  ASSERT_FALSE(group);
  EXPECT_EQ(registry.get_owner("p"), "main");
  EXPECT_EQ(registry.get_owner("q"), std::nullopt);
  testing::reset_window_cells();
}

TEST_F(WindowCreationTest, CloseWindowKeepsALoneMainWindow) {
  EXPECT_EQ(call("main", "close_window").value, "null");
  // Runs whatever was posted, so a destroy queued by mistake would show in the next check.
  shell.run_pending();
  EXPECT_TRUE(shell.window_exists("main"));

  // A second window of any kind is enough to let main be closed.
  ASSERT_TRUE(shell.create_window({.label = "notes-1"}));
  EXPECT_EQ(call("main", "close_window").value, "null");
  // The destroy is posted rather than done inside the call, so the check has to wait for it.
  EXPECT_TRUE(eventually([&] { return !shell.window_exists("main"); }));

  ASSERT_TRUE(shell.create_window({.label = "project-a-1"}));
  EXPECT_EQ(call("project-a-1", "close_window").value, "null");
  EXPECT_TRUE(eventually([&] { return !shell.window_exists("project-a-1"); }));
  EXPECT_TRUE(shell.window_exists("notes-1"));
}

TEST_F(WindowCreationTest, FocusAndNavigate) {
  ASSERT_TRUE(shell.create_window({.label = "group-1"}));
  EXPECT_EQ(call("main", "focus_window", {{"windowLabel", "group-1"}}).value, "null");
  EXPECT_TRUE(shell.window("group-1")->focused);
  EXPECT_EQ(call("main", "focus_window", {{"windowLabel", "nobody"}}).value, "null");

  EXPECT_EQ(call("group-1", "navigate_to_tab", {{"windowLabel", "main"}, {"tabId", "wt-9"}}).value, "null");
  EXPECT_TRUE(shell.window("main")->focused);
  auto sent = events("tab-activate");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "main");
  EXPECT_EQ(sent[0].payload.dump(), R"({"tabId":"wt-9"})");

  // The event goes out before the focus step looks the window up, so an unknown label still adds
  // one to the count.
  EXPECT_EQ(call("main", "navigate_to_tab", {{"windowLabel", "gone"}, {"tabId", "t"}}).value, "null");
  EXPECT_EQ(events("tab-activate").size(), 2u);  // sent to nobody all the same
  auto missing = call("main", "navigate_to_tab", {{"windowLabel", "main"}, {"projectId", "t"}});
  EXPECT_EQ(missing.value,
            "invalid args `tabId` for command `navigate_to_tab`: command navigate_to_tab missing required key tabId");
  // The missing argument fails the call before the command runs, so no third event is sent.
  EXPECT_EQ(events("tab-activate").size(), 2u);
}

TEST_F(WindowCreationTest, WindowAtPositionCountsEdgesAndSkipsHiddenAndExcluded) {
  ASSERT_TRUE(shell.set_position("main", {0, 0}));
  ASSERT_TRUE(shell.set_outer_size("main", {1000, 800}));
  // The ghost window covers x from 200 to 300 and y from 100 to 150.
  ASSERT_TRUE(shell.create_window({.label = "ghost-1", .inner_size = {100, 50}, .position = shell::PhysicalPosition{200, 100}}));
  // This window covers the points tested inside it on every side, so it would be found if the
  // visibility check were dropped.
  ASSERT_TRUE(shell.create_window({.label = "project-h-1",
                                   .inner_size = {5000, 5000},
                                   .position = shell::PhysicalPosition{0, 0},
                                   .visible = false}));
  auto at = [&](double x, double y, const std::string& exclude) {
    return call("main", "get_window_at_position", {{"x", x}, {"y", y}, {"excludeWindow", exclude}}).value;
  };
  EXPECT_EQ(at(1000, 800, "none"), "\"main\"");  // right and bottom edges count
  EXPECT_EQ(at(1000.5, 10, "none"), "null");
  EXPECT_EQ(at(250, 120, "main"), "\"ghost-1\"");
  EXPECT_EQ(at(300, 150, "main"), "\"ghost-1\"");
  // 300.1 lies just past the ghost window's right edge, and main is excluded, which leaves only
  // the hidden window over the point.
  EXPECT_EQ(at(300.1, 150, "main"), "null");  // the hidden window is never found
  EXPECT_EQ(at(-1, 0, "none"), "null");
  EXPECT_EQ(call("main", "get_window_at_position", {{"x", 1}, {"y", 1}}).value,
            "invalid args `excludeWindow` for command `get_window_at_position`: command get_window_at_position "
            "missing required key excludeWindow");
}

TEST_F(WindowCreationTest, WindowAtPositionIsTheTopmostOfOverlappingWindows) {
  ASSERT_TRUE(shell.set_position("main", {0, 0}));
  ASSERT_TRUE(shell.set_outer_size("main", {1000, 800}));
  // This window spans 100 to 500 both ways and the next one 300 to 700. So (350, 350) lies in all
  // three windows, (150, 150) in this one and main, and (900, 700) in main alone.
  ASSERT_TRUE(shell.create_window({.label = "project-a-1", .inner_size = {400, 400}, .position = shell::PhysicalPosition{100, 100}}));
  ASSERT_TRUE(shell.create_window({.label = "project-b-2", .inner_size = {400, 400}, .position = shell::PhysicalPosition{300, 300}}));
  auto at = [&](double x, double y) {
    return call("main", "get_window_at_position", {{"x", x}, {"y", y}, {"excludeWindow", "none"}}).value;
  };
  EXPECT_EQ(at(350, 350), "\"project-b-2\"");  // the newest is on top
  EXPECT_EQ(at(150, 150), "\"project-a-1\"");
  EXPECT_EQ(at(900, 700), "\"main\"");
  // Focusing raises a window, so the same point gives a different answer although nothing has
  // moved.
  ASSERT_TRUE(shell.focus("project-a-1"));
  EXPECT_EQ(at(350, 350), "\"project-a-1\"");
  ASSERT_TRUE(shell.focus("main"));
  EXPECT_EQ(at(350, 350), "\"main\"");
}

}  // namespace
}  // namespace quillpane::windows
