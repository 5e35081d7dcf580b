/*
 * Drives follows with a cursor and mouse button set by the tests, then checks the window's
 * position, its visibility, the registry entry and the release event. Follows run on worker
 * threads, so the tests poll for what should happen and sleep for a fixed time to show that
 * something does not. The last test covers how a ghost window is created.
 */
#include "lib/windows/cursor_follow.hpp"

#include <gtest/gtest.h>

#include "lib/windows/ghost_window.hpp"
#include "lib/windows/windows_test_support.hpp"

namespace quillpane::windows {
namespace {

using namespace std::chrono_literals;

class CursorFollowTest : public testing::WindowsFixture {
 protected:
  void SetUp() override {
    WindowsFixture::SetUp();
    // Starts hidden, so that becoming visible can only come from the follow.
    ASSERT_TRUE(shell.create_window({.label = "ghost-1", .visible = false}));
  }
  // Counts events sent without a target whose payload is the label; each match adds one.
  size_t pointer_ups(const std::string& label) {
    size_t n = 0;
    for (const auto& e : events("cursor-follow-pointer-up")) n += !e.target && e.payload == label;
    return n;
  }
  // Fast enough for tests, same shape as the real timing.
  static constexpr FollowTiming kQuick{20ms, 2ms, 30000ms};
};

TEST_F(CursorFollowTest, MovesTheWindowWithThePointerAndShowsItOnce) {
  shell.set_cursor(shell::CursorPosition{500.9, 300.2});
  // The offset is subtracted and the fraction dropped: 500.9 - 10.5 = 490.4 gives 490, and 300.2 +
  // 20 = 320.2 gives 320.
  EXPECT_FALSE(start_cursor_follow(shell, {"ghost-1", 10.5, -20, true, false}, kQuick));
  ASSERT_TRUE(eventually([&] { return shell.window("ghost-1")->position == shell::PhysicalPosition{490, 320}; }));
  EXPECT_TRUE(shell.window("ghost-1")->visible);
  // Hidden from outside while the follow runs: if later passes showed the window again, the check
  // after the next move would fail.
  ASSERT_TRUE(shell.hide("ghost-1"));
  shell.set_cursor(shell::CursorPosition{-100, -100});
  // Negative results are cut towards zero, not rounded down: -100 - 10.5 = -110.5 gives -110.
  ASSERT_TRUE(eventually([&] { return shell.window("ghost-1")->position == shell::PhysicalPosition{-110, -80}; }));
  EXPECT_FALSE(shell.window("ghost-1")->visible);  // shown once only
  EXPECT_TRUE(FOLLOW_HANDLES.contains("ghost-1"));

  stop_cursor_follow("ghost-1");
  // The entry goes when the task finishes, so from here on no pass can move the window.
  ASSERT_TRUE(eventually([&] { return !FOLLOW_HANDLES.contains("ghost-1"); }));
  shell.set_cursor(shell::CursorPosition{0, 0});
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(shell.window("ghost-1")->position, (shell::PhysicalPosition{-110, -80}));
  EXPECT_EQ(pointer_ups("ghost-1"), 0u);  // a stop sends nothing
}

TEST_F(CursorFollowTest, ReportsTheButtonReleaseOnlyWhenDetecting) {
  shell.set_cursor(shell::CursorPosition{50, 60});
  shell.set_left_button_down(true);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(start_cursor_follow(shell, {"ghost-1", 0, 0, false, true}, kQuick));
  ASSERT_TRUE(eventually([&] { return shell.window("ghost-1")->position == shell::PhysicalPosition{50, 60}; }));
  // `started` was taken before the call, so the first wait of 20 ms must lie fully within the
  // measured time.
  EXPECT_GE(std::chrono::steady_clock::now() - started, kQuick.first_wait);
  EXPECT_FALSE(shell.window("ghost-1")->visible);
  // Long enough for several passes of 2 ms with the button held, none of which may report a
  // release.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pointer_ups("ghost-1"), 0u);
  shell.set_left_button_down(false);
  ASSERT_TRUE(eventually([&] { return pointer_ups("ghost-1") == 1; }));
  // Needs a wait of its own, because the event is sent before the entry is removed.
  EXPECT_TRUE(eventually([&] { return !FOLLOW_HANDLES.contains("ghost-1"); }));
}

TEST_F(CursorFollowTest, EndsWhenTheWindowGoesOrTimeRunsOut) {
  // The button stays down throughout, so a release cannot be what ends these follows.
  shell.set_left_button_down(true);
  start_cursor_follow(shell, {"ghost-1", 0, 0, false, true}, kQuick);
  // Outlasts the first wait of 20 ms, so the follow is already making passes when its window goes.
  std::this_thread::sleep_for(30ms);
  ASSERT_TRUE(shell.destroy_window("ghost-1"));
  ASSERT_TRUE(eventually([&] { return pointer_ups("ghost-1") == 1 && !FOLLOW_HANDLES.contains("ghost-1"); }));

  // A missing cursor skips the move; the limit still ends the follow.
  shell.set_cursor(std::nullopt);
  ASSERT_TRUE(shell.create_window({.label = "project-a-1", .position = shell::PhysicalPosition{7, 7}}));
  // With no cursor and the button held, only the limit of 40 ms can end this one.
  start_cursor_follow(shell, {"project-a-1", 0, 0, true, true}, {1ms, 1ms, 40ms});
  ASSERT_TRUE(eventually([&] { return pointer_ups("project-a-1") == 1; }));
  EXPECT_EQ(shell.window("project-a-1")->position, (shell::PhysicalPosition{7, 7}));

  // Not detecting: no event at the limit either.
  ASSERT_TRUE(shell.create_window({.label = "ghost-2"}));
  start_cursor_follow(shell, {"ghost-2", 0, 0, false, false}, {1ms, 1ms, 30ms});
  // No event is expected, so the missing entry is the only sign that the follow has ended.
  ASSERT_TRUE(eventually([&] { return !FOLLOW_HANDLES.contains("ghost-2"); }));
  EXPECT_EQ(pointer_ups("ghost-2"), 0u);
}

TEST_F(CursorFollowTest, ASecondFollowStopsTheFirstAndKeepsItsOwnEntry) {
  shell.set_left_button_down(true);
  shell.set_cursor(shell::CursorPosition{0, 0});
  start_cursor_follow(shell, {"ghost-1", 0, 0, false, true}, kQuick);
  std::this_thread::sleep_for(30ms);
  // The different offset tells the two follows apart: with the cursor at 0, the first places the
  // window at 0 and this one at 5.
  start_cursor_follow(shell, {"ghost-1", -5, -5, false, false}, kQuick);
  // The first ends through its flag (no event) and leaves the second's entry.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pointer_ups("ghost-1"), 0u);
  // By now the first has had time to finish; had it removed by label alone, this entry would be
  // gone.
  EXPECT_TRUE(FOLLOW_HANDLES.contains("ghost-1"));
  ASSERT_TRUE(eventually([&] { return shell.window("ghost-1")->position == shell::PhysicalPosition{5, 5}; }));
  // A first follow that was still running would detect this release and send an event.
  shell.set_left_button_down(false);  // the second does not detect
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pointer_ups("ghost-1"), 0u);
  stop_cursor_follow("ghost-1");
  ASSERT_TRUE(eventually([&] { return !FOLLOW_HANDLES.contains("ghost-1"); }));
}

TEST_F(CursorFollowTest, CommandsAnswerAndDestroyStopsTheFollow) {
  shell.set_left_button_down(true);
  // The answer repeats whether the release is detected, which is off when the argument is left
  // out.
  EXPECT_EQ(call("main", "start_cursor_follow", {{"windowLabel", "ghost-1"}, {"offsetX", 1}, {"offsetY", 2}}).value,
            "false");
  // Stopping a label that has no follow is accepted and changes nothing.
  EXPECT_EQ(call("main", "stop_cursor_follow", {{"windowLabel", "nobody"}}).value, "null");
  // Takes over from the follow that the first call started for the same window.
  EXPECT_EQ(call("main", "start_cursor_follow",
                 {{"windowLabel", "ghost-1"}, {"offsetX", 1}, {"offsetY", 2}, {"detectPointerUp", true}})
                .value,
            "true");
  EXPECT_EQ(call("main", "destroy_ghost_window", {{"windowLabel", "ghost-1"}}).value, "null");
  ASSERT_TRUE(eventually([&] { return !shell.window_exists("ghost-1") && !FOLLOW_HANDLES.contains("ghost-1"); }));
  EXPECT_EQ(pointer_ups("ghost-1"), 0u);  // stopped by its flag before it found the window gone
  // Destroying a ghost that is already gone answers the same as the first time.
  EXPECT_EQ(call("main", "destroy_ghost_window", {{"windowLabel", "ghost-1"}}).value, "null");
}

TEST_F(CursorFollowTest, GhostWindowIsBuiltFloatingAndClickThrough) {
  auto answer = call("main", "create_ghost_window",
                     {{"name", "My App"}, {"index", 3}, {"color", "#ff0000"}, {"cssVars", "a,b"}, {"width", 180.5},
                      {"height", 36}, {"x", -10.7}, {"y", 200.2}});
  ASSERT_TRUE(answer.ok) << answer.value;
  const auto label = answer.json().get<std::string>();
  // The rest of the label is chosen by the command, so only its start is checked.
  ASSERT_EQ(label.rfind("ghost-", 0), 0u);
  auto w = shell.window(label);
  ASSERT_TRUE(w);
  // The values are percent-encoded, so the space, the # and the comma cannot break up the query.
  EXPECT_EQ(w->options.url, "/?ghost=true&ghostName=My%20App&ghostIndex=3&ghostColor=%23ff0000&ghostCssVars=a%2Cb");
  EXPECT_EQ(w->title, "");
  // The size keeps its fraction, while the position below loses it: -10.7 becomes -10 and 200.2
  // becomes 200.
  EXPECT_EQ(w->options.inner_size.width, 180.5);
  EXPECT_EQ(w->options.inner_size.height, 36);
  EXPECT_FALSE(w->options.min_inner_size);
  EXPECT_FALSE(w->options.decorations);
  EXPECT_FALSE(w->options.resizable);
  EXPECT_TRUE(w->options.transparent);
  EXPECT_EQ(w->options.opaque_margin, 16);  // the tab's shape without a compositor
  EXPECT_TRUE(w->options.always_on_top);
  EXPECT_FALSE(w->options.focus);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->ignore_cursor_events);
  EXPECT_EQ(w->position, (shell::PhysicalPosition{-10, 200}));

  // The other arguments are valid, so the refusal comes from the index alone: once negative, once
  // fractional.
  for (auto [key, value] : std::vector<std::pair<std::string, nlohmann::json>>{{"index", -1}, {"index", 1.5}}) {
    nlohmann::json args = {{"name", "n"}, {"index", 1}, {"width", 1}, {"height", 1}, {"x", 0}, {"y", 0}};
    args[key] = value;
    auto refused = call("main", "create_ghost_window", args);
    EXPECT_FALSE(refused.ok);
    // Only the start of the message is compared; what follows the colon is left open.
    EXPECT_EQ(refused.value.rfind("invalid args `index` for command `create_ghost_window`: ", 0), 0u) << refused.value;
  }
}

}  // namespace
}  // namespace quillpane::windows
