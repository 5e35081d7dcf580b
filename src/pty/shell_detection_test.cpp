/*
 * Checks shell detection first with a map-backed lookup and a list file in a temp folder, then
 * once against the real machine. The fixture creates empty files to act as shells and writes their
 * paths into the list through a placeholder. That makes order, duplicates and missing entries
 * independent of what is installed, except in the last test, which needs bash and a system list
 * naming an sh.
 */
#include "pty/shell_detection.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "db/test_support.hpp"

namespace quillpane::pty {
namespace {

class ShellDetectionFixture : public ::testing::Test {
 protected:
  // Writes the fixture list of login shells; "{dir}" stands for the temp folder.
  std::filesystem::path shells_file(std::string text) {
    // The search restarts at the front after each replacement, so it ends only because the temp
    // path does not itself contain "{dir}".
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
      text.replace(at, 5, dir.path().string());
    auto path = dir.path() / "shells";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string make_file(const std::string& name) {
    auto path = dir.path() / name;
    // Opening the stream creates the file; empty content is enough, as detection only asks whether
    // the path exists.
    std::ofstream(path) << "";
    return path.string();
  }
  static ShellLookup lookup(std::map<std::string, std::string> found) {
    // The map is captured by value, so the lookup outlives the argument it was made from.
    return [found](const std::string& name) -> std::optional<std::string> {
      auto it = found.find(name);
      if (it == found.end()) return std::nullopt;
      return it->second;
    };
  }
  db::testing::TempDir dir;
};

TEST_F(ShellDetectionFixture, KnownShellsFirstThenNewEntriesOfTheList) {
  const std::string bash = make_file("bash"), dash = make_file("dash"), tcsh = make_file("tcsh"),
                    elvish = make_file("elvish"), zsh = make_file("zsh");
  auto file = shells_file(
      "# /etc/shells: valid login shells\n"
      "   # indented comment\n"
      "\n"
      "{dir}/zsh\r\n"       // already found by which for zsh
      "/bin/bash\n"         // same short name as the bash found first
      "{dir}/dash\n"
      "  {dir}/tcsh  \n"
      "{dir}/missing-shell\n"
      "{dir}/elvish\n"
      "{dir}/dash\n");
  // The table puts bash before zsh, whatever the map's order. The output for nu is blank after
  // trimming, so nu gets no entry. From the file, missing-shell fails the existence check and the
  // second dash is a repeated path.
  auto shells = detect_shells_with(lookup({{"zsh", zsh + "\n"}, {"bash", "  " + bash + "\n"}, {"nu", "\n"}}), file);
  const std::vector<ShellInfo> expected = {
      {"bash", "Bash", bash}, {"zsh", "Zsh", zsh},          {"dash", "Dash", dash},
      {"tcsh", "tcsh", tcsh}, {"elvish", "elvish", elvish},
  };
  EXPECT_EQ(shells, expected);
  EXPECT_EQ(nlohmann::ordered_json(shells[0]).dump(), "{\"id\":\"bash\",\"name\":\"Bash\",\"path\":\"" + bash + "\"}");
}

TEST_F(ShellDetectionFixture, EmptyWhenNothingIsFoundOrReadable) {
  const std::string ksh = make_file("ksh");
  auto none = lookup({});
  EXPECT_TRUE(detect_shells_with(none, dir.path() / "no-such-file").empty());
  // The ksh line alone would be accepted, as the next check shows; the bad byte after it rejects
  // the entire file.
  EXPECT_TRUE(detect_shells_with(none, shells_file("{dir}/ksh\n\xff\n")).empty());  // not UTF-8
  EXPECT_EQ(detect_shells_with(none, shells_file("{dir}/ksh")), (std::vector<ShellInfo>{{"ksh", "Ksh", ksh}}));
  // which's path is listed as found, even when nothing is there.
  EXPECT_EQ(detect_shells_with(lookup({{"pwsh", "/opt/pwsh\n"}}), dir.path() / "no-such-file"),
            (std::vector<ShellInfo>{{"pwsh", "PowerShell", "/opt/pwsh"}}));
}

TEST(ShellDetection, ThisMachine) {
  auto shells = detect_shells();
  ASSERT_FALSE(shells.empty());
  std::set<std::string> ids, paths;
  for (const auto& shell : shells) {
    EXPECT_TRUE(ids.insert(shell.id).second) << shell.id;
    EXPECT_TRUE(paths.insert(shell.path).second) << shell.path;
    // The first pass takes names straight from the table and the second calls this function; both
    // must agree.
    EXPECT_EQ(shell.name, shell_display_name(shell.id));
  }
  // bash is installed here and found by which, so it comes first.
  EXPECT_EQ(shells.front().id, "bash");
  // "sh" is not in the table of known names, so it can only come from /etc/shells.
  EXPECT_TRUE(ids.count("sh"));
}

}  // namespace
}  // namespace quillpane::pty
