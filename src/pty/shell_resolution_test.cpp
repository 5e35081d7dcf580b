/*
 * Checks each step of preparing a terminal on its own: choosing the shell, resolving it, building
 * its environment and picking its folder. Choosing is a pure function and is tested with a table.
 * The other tests use the real file system and process environment, with scoped overrides that put
 * the old values back when a test ends.
 */
#include "pty/shell_resolution.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/process/process.hpp"
#include "db/test_support.hpp"
#include "pty/test_support.hpp"

namespace quillpane::pty {
namespace {

using testing::ScopedEnv;

TEST(ChooseShell, ArgumentThenShellVariableThenBash) {
  struct Case {
    std::optional<std::string> requested, env;
    std::string chosen;
  };
  const Case cases[] = {
      {"/bin/zsh", "/bin/sh", "/bin/zsh"},
      {"", "/bin/sh", "/bin/sh"},           // empty argument counts as absent
      {std::nullopt, "/bin/sh", "/bin/sh"},
      {std::nullopt, "", ""},               // an empty SHELL is taken (and fails later)
      {std::nullopt, std::nullopt, "/bin/bash"},
      {"", std::nullopt, "/bin/bash"},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_shell(c.requested, c.env), c.chosen);
}

TEST(ResolveShell, AbsolutePathsMustExistAndNamesAreLookedUp) {
  EXPECT_EQ(resolve_shell("/bin/sh").value(), "/bin/sh");
  EXPECT_EQ(resolve_shell("/no/such/shell").error(), "Shell does not exist: /no/such/shell");
  EXPECT_EQ(resolve_shell("no-such-shell-qp").error(), "Could not find shell: no-such-shell-qp");
  // The empty name is looked up rather than treated as a path, so the message ends right after the
  // colon.
  EXPECT_EQ(resolve_shell("").error(), "Could not find shell: ");

  auto sh = resolve_shell("sh");
  ASSERT_TRUE(sh) << sh.error();
  EXPECT_TRUE(sh->starts_with("/") && sh->ends_with("/sh")) << *sh;
}

TEST(ShellEnvironment, SetsTerminalVariablesAndDropsOurOwn) {
  ScopedEnv own("QUILLPANE_TEST_SECRET", "x");
  ScopedEnv inspector("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:9222");
  ScopedEnv term("TERM", "dumb");
  // The second "=" and the invalid byte show that only the name is cut out for comparison, while
  // the entry is passed on unchanged.
  ScopedEnv kept("QP_KEPT", "a=b \xff");
  // This name has neither the prefix nor a fixed name that is filtered, so only the process
  // module's own record can keep it out.
  process::set_own_variable("QP_SET_FOR_THE_APP_ONLY", "1");
  auto env = shell_environment("/usr/bin/zsh");
  // Counts instead of searching, so an inherited TERM left beside the new one would be noticed.
  auto has = [&](const std::string& entry) { return std::count(env.begin(), env.end(), entry); };
  EXPECT_EQ(has("TERM=xterm-256color"), 1);
  EXPECT_EQ(has("COLORTERM=truecolor"), 1);
  EXPECT_EQ(has("SHELL=/usr/bin/zsh"), 1);
  EXPECT_EQ(has("QP_KEPT=a=b \xff"), 1);
  for (const auto& entry : env) {
    EXPECT_FALSE(entry.starts_with("QUILLPANE_")) << entry;
    EXPECT_FALSE(entry.starts_with("WEBKIT_INSPECTOR_SERVER=")) << entry;
    EXPECT_NE(entry, "TERM=dumb");
    EXPECT_FALSE(entry.starts_with("QP_SET_FOR_THE_APP_ONLY=")) << entry;
  }
}

TEST(StartDirectory, FallsBackToHome) {
  db::testing::TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  // "/" exists and wins over HOME; the cases after it are missing, a file or empty, and fall
  // through.
  EXPECT_EQ(start_directory("/"), "/");
  EXPECT_EQ(start_directory("/no/such/folder"), dir.path().string());
  EXPECT_EQ(start_directory("/bin/sh"), dir.path().string());  // a file is no folder
  EXPECT_EQ(start_directory(""), dir.path().string());
}

}  // namespace
}  // namespace quillpane::pty
