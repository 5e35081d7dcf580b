/*
 * Checks the search path for a normal, an absent and an invalid PATH.
 */
#include "base/expanded_path.hpp"

#include <gtest/gtest.h>

#include "pty/test_support.hpp"

namespace quillpane {
namespace {

TEST(ExpandedPath, ToolFoldersBeforeTheInheritedPath) {
  using pty::testing::ScopedEnv;
  {
    ScopedEnv path("PATH", "/usr/bin:/bin");
    EXPECT_EQ(expanded_path(), "/usr/local/bin:/opt/homebrew/bin:/opt/homebrew/sbin:/usr/bin:/bin");
  }
  {
    ScopedEnv path("PATH", std::nullopt);
    EXPECT_EQ(expanded_path(), "/usr/local/bin:/opt/homebrew/bin:/opt/homebrew/sbin:");
  }
  {
    // The byte 0xff never occurs in UTF-8, so the whole inherited value is dropped, its readable
    // /bin part included.
    ScopedEnv path("PATH", "/bin:/odd\xff");
    EXPECT_EQ(expanded_path(), "/usr/local/bin:/opt/homebrew/bin:/opt/homebrew/sbin:");
  }
}

}  // namespace
}  // namespace quillpane
