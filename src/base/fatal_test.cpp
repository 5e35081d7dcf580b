// A fatal error reaches standard error with status 101, and the notifier (the
// desktop dialog) only from the thread that set it.
#include "base/fatal.hpp"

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

}  // namespace
}  // namespace quillpane
