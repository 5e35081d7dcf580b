/*
 * Checks early_quick_terminal() with a table of facts and expected results. The rows cover both
 * reasons for no early shell, the order in which folders are chosen, and empty or missing texts.
 */
#include "pty/quick_terminal.hpp"

#include <gtest/gtest.h>

namespace quillpane::pty {
namespace {

TEST(EarlyQuickTerminal, StartsOnlyWhereThePageShowsOneAndAsThePageWouldStartIt) {
  struct Case {
    const char* what;
    QuickTerminalFacts facts;
    // Doubles as the expectation that a shell is returned at all, so a row without a folder
    // expects none.
    std::optional<std::string> cwd;  // none: no early shell
    std::optional<std::string> shell;
  };
  const Case cases[] = {
      {"terms not accepted", {false, false, {}, {}, "/home/u"}, std::nullopt, std::nullopt},
      {"tabs open", {true, true, {}, {}, "/home/u"}, std::nullopt, std::nullopt},
      {"at home with the default shell", {true, false, {}, {}, "/home/u"}, "/home/u", std::nullopt},
      {"empty texts count as unset", {true, false, "", "", "/home/u"}, "/home/u", std::nullopt},
      {"the default project folder and chosen shell", {true, false, "/work", "/bin/zsh", "/home/u"}, "/work",
       "/bin/zsh"},
      {"no home folder", {true, false, {}, {}, std::nullopt}, "/tmp", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto early = early_quick_terminal("main", c.facts);
    // An assert, because a mismatch would make the code below dereference an empty optional.
    ASSERT_EQ(early.has_value(), c.cwd.has_value()) << c.what;
    // Both sides are empty here, so there is nothing more to compare.
    if (!early) continue;
    EXPECT_EQ(early->session_id, "quick-term-preview-main") << c.what;
    EXPECT_EQ(early->cwd, *c.cwd) << c.what;
    EXPECT_EQ(early->shell, c.shell) << c.what;
  }
}

}  // namespace
}  // namespace quillpane::pty
