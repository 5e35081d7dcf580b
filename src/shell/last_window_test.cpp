// The closing rule every shell shares, shown on the in-memory shell.
#include "shell/last_window.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/memory/memory_shell.hpp"

namespace quillpane::shell {
namespace {

WindowOptions window(const std::string& label) {
  WindowOptions options;
  options.label = label;
  return options;
}

// Opens two windows and records what the handlers hear in `seen`, in order, so that a test can
// compare the whole sequence.
class LastWindowTest : public ::testing::Test {
 protected:
  LastWindowTest() : shell("/tmp/quillpane-last-window-test") {
    for (const char* label : {"main", "project-a-1"}) EXPECT_TRUE(shell.create_window(window(label)));
    shell.set_window_event_handler([this](const WindowEvent& e) {
      if (e.kind == WindowEventKind::CloseRequested) seen.push_back("close requested " + e.label);
      if (e.kind == WindowEventKind::Destroyed) seen.push_back("destroyed " + e.label);
      // Destroying here calls this handler again with Destroyed, so the close request has to be
      // recorded first.
      if (e.kind == WindowEventKind::CloseRequested && e.label == close_itself) (void)shell.destroy_window(e.label);
    });
    shell.set_exit_requested_handler([this] {
      // The count shows that the exit handler runs while the last window still exists.
      seen.push_back("exit requested, windows: " + std::to_string(shell.window_labels().size()));
    });
  }

  MemoryShell shell;
  std::vector<std::string> seen;
  std::string close_itself;  // a window the application closes itself when asked to
};

TEST_F(LastWindowTest, ClosingAWindowLetsTheOthersLive) {
  shell.user_close("main");
  EXPECT_EQ(seen, (std::vector<std::string>{"close requested main", "destroyed main"}));
  EXPECT_FALSE(shell.exit_requested());
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"project-a-1"});
}

TEST_F(LastWindowTest, ClosingTheLastWindowEndsTheApplicationWhichStillSeesIt) {
  shell.user_close("main");
  seen.clear();
  shell.user_close("project-a-1");
  EXPECT_EQ(seen, (std::vector<std::string>{"close requested project-a-1", "exit requested, windows: 1",
                                            "destroyed project-a-1"}));
  EXPECT_TRUE(shell.exit_requested());
  EXPECT_EQ(shell.exit_code(), 0);
}

// After the handler destroys "main" one window is left; if the closing rule went on from there, it
// would take that count for the last window and ask for exit.
TEST_F(LastWindowTest, AWindowTheApplicationClosedItselfGoesOnce) {
  close_itself = "main";
  shell.user_close("main");
  EXPECT_EQ(seen, (std::vector<std::string>{"close requested main", "destroyed main"}));
  EXPECT_FALSE(shell.exit_requested());
}

// The nested close finds one window left and asks for exit with 0, which is ignored because exit
// with 3 is under way. The window is then destroyed on its own, and the outer request finds none
// left and stores 3.
TEST_F(LastWindowTest, OnceExitWasAskedAWindowClosesAlone) {
  shell.user_close("main");
  shell.set_exit_requested_handler([this] {
    // Closed while the application ends (its windows are still there).
    shell.user_close("project-a-1");
  });
  shell.request_exit(3);
  EXPECT_EQ(shell.exit_code(), 3);
  EXPECT_TRUE(shell.window_labels().empty());
  EXPECT_EQ(seen.back(), "destroyed project-a-1");
}

}  // namespace
}  // namespace quillpane::shell
