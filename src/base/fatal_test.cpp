// A fatal error reaches standard error with status 101, and the notifier (the
// desktop dialog) only from the thread that set it; the process ends when the
// notifier returns, not at another thread's fatal error meanwhile.
#include "base/fatal.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillpane {
namespace {

void notify_on_stderr(const std::string& message) {
  std::fprintf(stderr, "notified: %s\n", message.c_str());
  std::fflush(stderr);
}

TEST(Fatal, TheNotifierHearsOfItAfterStandardErrorThenTheProcessExitsWith101) {
  EXPECT_EXIT(
      {
        set_fatal_notifier(notify_on_stderr);
        fatal("Failed to open database: disk on fire");
      },
      ::testing::ExitedWithCode(101),
      ::testing::HasSubstr("fatal: Failed to open database: disk on fire\nnotified: Failed to open database: disk on fire\n"));
}

TEST(Fatal, AnotherThreadsFatalErrorIsNotShownToTheUser) {
  EXPECT_EXIT(
      {
        set_fatal_notifier(notify_on_stderr);
        std::thread([] { fatal("from a worker"); }).join();
      },
      ::testing::ExitedWithCode(101),
      ::testing::AllOf(::testing::HasSubstr("fatal: from a worker\n"), ::testing::Not(::testing::HasSubstr("notified"))));
}

TEST(Fatal, AnotherThreadsFatalErrorWhileTheUserReadsTheFirstWaitsForTheDialog) {
  EXPECT_EXIT(
      {
        set_fatal_notifier([](const std::string& message) {
          notify_on_stderr(message);
          std::thread([] { fatal("a consequence"); }).detach();
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          std::fprintf(stderr, "closed\n");
          std::fflush(stderr);
        });
        fatal("the first");
      },
      ::testing::ExitedWithCode(101),
      // Closed at all: the consequence, 300 ms earlier, ended nothing.
      ::testing::AllOf(::testing::HasSubstr("notified: the first\n"), ::testing::HasSubstr("fatal: a consequence\n"),
                       ::testing::HasSubstr("closed\n")));
}

}  // namespace
}  // namespace quillpane
