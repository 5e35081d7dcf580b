/*
 * Tests the label forms, the kinds read back from labels, the uniqueness of new labels and the
 * page addresses built for each kind of window. Most cases are plain calls compared with exact
 * text; only the uniqueness test needs a shell, since it must have open windows to collide with.
 */
#include "lib/windows/window_labels.hpp"

#include <gtest/gtest.h>

#include <set>

#include "lib/windows/window_urls.hpp"
#include "shell/memory/memory_shell.hpp"
#include "db/test_support.hpp"

namespace quillpane::windows {
namespace {

TEST(WindowLabelsTest, LabelsCarryKindAndCreationTime) {
  EXPECT_EQ(project_window_label("3f2a9c1e-77aa-4b1c-9d2e-000000000000", 1700000000123),
            "project-3f2a9c1e-1700000000123");
  EXPECT_EQ(project_window_label("abcde", 5), "project-abcde-5");
  // The cut falls inside "é" (bytes 8-9): the character is left out whole.
  EXPECT_EQ(project_window_label("abcdefg\xC3\xA9xyz", 1), "project-abcdefg-1");
  // The four-byte character sits after "ab", so the first eight bytes end with "xy" and nothing is
  // split.
  EXPECT_EQ(project_window_label("ab\xF0\x9F\x98\x80xyz", 1), "project-ab\xF0\x9F\x98\x80xy-1");
  EXPECT_EQ(group_window_label(0), "group-0");
  EXPECT_EQ(notes_window_label(42), "notes-42");
  EXPECT_EQ(ghost_window_label(7), "ghost-7");
}

TEST(WindowLabelsTest, KindComesFromTheExactPrefix) {
  struct Case {
    const char* label;
    WindowKind kind;
    bool tabs;
  };
  // The near misses matter most: "Main" differs in case, "mainx" is longer than the exact name,
  // and "projecta-1" lacks the dash that ends the prefix.
  for (const auto& c : {Case{"main", WindowKind::Main, true}, Case{"Main", WindowKind::Other, false},
                        Case{"mainx", WindowKind::Other, false}, Case{"project-a-1", WindowKind::Project, true},
                        Case{"projecta-1", WindowKind::Other, false}, Case{"group-1", WindowKind::Group, true},
                        Case{"notes-1", WindowKind::Notes, false}, Case{"ghost-1", WindowKind::Ghost, false},
                        Case{"", WindowKind::Other, false}}) {
    EXPECT_EQ(window_kind(c.label), c.kind) << c.label;
    EXPECT_EQ(holds_tabs(c.label), c.tabs) << c.label;
  }
}

TEST(WindowLabelsTest, NewLabelsNeverRepeatNorNameAnOpenWindow) {
  db::testing::TempDir dir;
  shell::MemoryShell shell(dir.path());
  // The stamps from this moment up to 19 ms later are taken by open windows, so early labels have
  // to skip past them.
  const uint64_t now = unix_millis_now();
  // Windows already open under the next few milliseconds' labels.
  for (uint64_t t = now; t < now + 20; ++t) ASSERT_TRUE(shell.create_window({.label = group_window_label(t)}));
  std::set<std::string> seen;
  // A quick loop asks for labels faster than the clock advances, so this relies on stamps counting
  // up by themselves.
  for (int i = 0; i < 200; ++i) {
    auto label = new_window_label(shell, group_window_label);
    EXPECT_FALSE(shell.window_exists(label)) << label;
    EXPECT_TRUE(seen.insert(label).second) << label;
  }
  // "ghost-" is six characters long, and the rest is the stamp.
  EXPECT_GE(std::stoull(new_window_label(shell, ghost_window_label).substr(6)), now);
}

TEST(WindowUrlsTest, QueriesCarryIdsAsTheyAre) {
  EXPECT_EQ(project_window_url("p1", false, std::nullopt), "/?project=p1");
  EXPECT_EQ(project_window_url("p1", true, std::nullopt), "/?project=p1&temporary=true");
  // The space stays as it is: these addresses are not encoded, unlike the ghost page's below.
  EXPECT_EQ(project_window_url("p1", true, "w 1"), "/?project=p1&temporary=true&worktree=w 1");
  EXPECT_EQ(project_window_url("p1", false, "w1"), "/?project=p1&worktree=w1");
  EXPECT_EQ(group_window_url({"a", "b", "c"}), "/?projects=a,b,c");
  EXPECT_EQ(group_window_url({"a"}), "/?projects=a");
  EXPECT_EQ(notes_window_url(std::nullopt), "/?notes=true");
  EXPECT_EQ(notes_window_url("p"), "/?notes=true&project=p");
}

TEST(WindowUrlsTest, GhostPageEncodesEveryByteButLettersAndDigits) {
  EXPECT_EQ(ghost_window_url({"My App", 3, std::nullopt, std::nullopt, std::nullopt}),
            "/?ghost=true&ghostName=My%20App&ghostIndex=3");
  EXPECT_EQ(ghost_window_url({"x", 0, "#ff0000", std::nullopt, "a,b"}),
            "/?ghost=true&ghostName=x&ghostIndex=0&ghostColor=%23ff0000&ghostCssVars=a%2Cb");
  // The index is the largest unsigned 32-bit value, which a signed conversion would print as -1.
  EXPECT_EQ(ghost_window_url({"x", 4294967295u, "", "", ""}),
            "/?ghost=true&ghostName=x&ghostIndex=4294967295&ghostColor=&ghostTheme=&ghostCssVars=");
  EXPECT_EQ(percent_encode_alphanumeric("my app #2"), "my%20app%20%232");
  EXPECT_EQ(percent_encode_alphanumeric("#1e1e2e"), "%231e1e2e");
  // These four marks may stand unescaped in a URL, yet they are encoded here.
  EXPECT_EQ(percent_encode_alphanumeric("a-b_c.d~e"), "a%2Db%5Fc%2Ed%7Ee");
  // Encoding works on bytes, so one two-byte character gives two escapes.
  EXPECT_EQ(percent_encode_alphanumeric("\xC3\xA9"), "%C3%A9");
  // The length is passed because the text starts with a zero byte, which would otherwise end it at
  // once.
  EXPECT_EQ(percent_encode_alphanumeric(std::string("\0\xFF", 2)), "%00%FF");
}

}  // namespace
}  // namespace quillpane::windows
