/*
 * Checks the change summary against real git repositories, and the count and text-file helpers
 * directly. A repository test builds a throwaway TestRepo, edits or stages files, then passes a
 * folder and the test search path to compute_diff_stat. File lists are compared as whole vectors,
 * so the order of entries is checked along with their counts and status. The helper tests need no
 * commit, since they only read bytes from disk.
 */
#include "gitdiff/diff_stat.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "gitdiff/test_repo.hpp"
#include "gitdiff/text_file.hpp"

namespace quillpane::gitdiff {
namespace {

using testing::TestRepo;
using testing::test_search_path;

// The largest values mark the edge of the signed range: 9223372036854775807 is kept, while one
// more gives 0 instead of being clamped. The negative side reaches one further, to
// -9223372036854775808.
TEST(DiffStatParsing, CountsAndStatusCodes) {
  const std::pair<std::string, int64_t> counts[] = {
      {"12", 12}, {"+7", 7}, {"-3", -3}, {"0", 0}, {"", 0}, {"+", 0}, {"-", 0}, {"x", 0},
      {"7a", 0}, {" 7", 0}, {"9223372036854775807", INT64_MAX}, {"9223372036854775808", 0},
      {"-9223372036854775808", INT64_MIN}, {"-9223372036854775809", 0},
  };
  for (const auto& [field, value] : counts) EXPECT_EQ(parse_count(field), value) << field;

  // Pairs with two different letters fix the precedence: "AD" stays added, "RD" is deleted
  // although it was renamed first, and "RM" stays renamed. A copy ("C ") and a conflict ("UU")
  // fall back to modified.
  const std::pair<std::string, std::string> codes[] = {
      {" M", "modified"}, {"AM", "added"}, {" D", "deleted"}, {"RM", "renamed"}, {"AD", "added"},
      {"RD", "deleted"}, {"UU", "modified"}, {"??", "untracked"}, {"M ", "modified"}, {"C ", "modified"},
  };
  for (const auto& [code, text] : codes) EXPECT_EQ(status_text(code), text) << code;
}

TEST(DiffStat, OutsideAnyRepositoryIsAnEmptyRecord) {
  TestRepo repo;
  // An existing folder without a repository and a folder that does not exist must give the same
  // blank record.
  for (const auto& folder : {repo.outside(), repo.outside() + "/does-not-exist"}) {
    const auto stat = compute_diff_stat(folder, test_search_path());
    EXPECT_FALSE(stat.is_git_repo);
    EXPECT_EQ(stat.branch, "");
    EXPECT_EQ(stat.files_changed, 0u);
    EXPECT_EQ(stat.insertions, 0);
    EXPECT_EQ(stat.deletions, 0);
    EXPECT_TRUE(stat.files.empty());
  }
  // No git on the search path reads as no repository.
  EXPECT_FALSE(compute_diff_stat(repo.root(), "/nonexistent-folder").is_git_repo);
}

TEST(DiffStat, RepositoryWithoutCommitsHasNoBranchButListsUntrackedFiles) {
  TestRepo repo;
  // The file is never staged or committed, so only the status output can name it; its two
  // insertions are the two lines read from disk.
  repo.write("a.txt", "1\n2\n");
  const auto stat = compute_diff_stat(repo.root(), test_search_path());
  EXPECT_TRUE(stat.is_git_repo);
  EXPECT_EQ(stat.branch, "");
  ASSERT_EQ(stat.files.size(), 1u);
  EXPECT_EQ(stat.files[0], (GitFileStat{"a.txt", 2, 0, "untracked"}));
}

// Every kind of change at once, with names git would quote in its plain forms.
TEST(DiffStat, MergesNumstatsAndStatusInFirstMetOrder) {
  TestRepo repo;
  repo.write("mod.txt", "1\n2\n3\n");
  repo.write("a b.txt", "one\n");
  repo.write("\xC3\xA9.txt", "one\n");  // é.txt
  repo.write("q\"uote.txt", "one\n");
  // The explicit length 6 is needed because the text starts with a NUL byte; built from the bare
  // literal, the string would be empty.
  repo.write("bin.dat", std::string("\0\1\2 v1", 6));
  repo.write("del.txt", "x\ny\n");
  repo.write("old name.txt", "r1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\n");
  repo.commit_all();

  repo.write("mod.txt", "1\n2\n3\ns1\ns2\n");
  repo.git({"add", "mod.txt"});
  repo.write("mod.txt", "1\n2\n3\ns1\ns2\nw1\nw2\nw3\n");  // 2 staged + 3 unstaged
  repo.write("a b.txt", "one\ntwo\n");
  repo.write("\xC3\xA9.txt", "uno\n");
  repo.write("q\"uote.txt", "one\nmore\n");
  // The binary file is changed once in the index and again in the work tree, so it turns up in
  // both numstats and must still give a single entry with zero counts.
  repo.write("bin.dat", std::string("\0\1\2 v2", 6));
  repo.git({"add", "bin.dat"});
  repo.write("bin.dat", std::string("\0\1\2 v3", 6));
  repo.remove("del.txt");
  repo.git({"mv", "old name.txt", "new name.txt"});
  repo.write("added.txt", "a\nb\n");
  repo.write("img.bin", std::string("\0\xff\0", 3));
  repo.git({"add", "added.txt", "img.bin"});
  repo.write("u two.txt", "x\ny");  // no final newline
  repo.write("empty.txt", "");
  repo.write("ud/inner.txt", "1\n2\n");
  // The byte 0xFF can't occur in UTF-8, so this file is listed with 0 insertions, not the 1 its
  // newline would suggest.
  repo.write("bad.txt", "\xff\n");

  const auto stat = compute_diff_stat(repo.root(), test_search_path());
  EXPECT_TRUE(stat.is_git_repo);
  EXPECT_EQ(stat.branch, "main");
  // A path met again keeps its first place and adds its counts: mod.txt has 3 unstaged and 2
  // staged insertions, so it stands once, in the first group, with 5.
  const std::vector<GitFileStat> expected = {
      // unstaged numstat, in git's order
      {"a b.txt", 1, 0, "modified"},
      {"bin.dat", 0, 0, "modified"},  // binary; the staged "-" line changes nothing
      {"del.txt", 0, 2, "deleted"},
      {"mod.txt", 5, 0, "modified"},
      {"q\"uote.txt", 1, 0, "modified"},
      {"\xC3\xA9.txt", 1, 1, "modified"},
      // only in the staged numstat
      {"added.txt", 2, 0, "added"},
      {"img.bin", 0, 0, "added"},
      {"new name.txt", 0, 0, "renamed"},  // once, under its new name
      // only in the status
      {"bad.txt", 0, 0, "untracked"},
      {"empty.txt", 0, 0, "untracked"},
      {"u two.txt", 2, 0, "untracked"},
      {"ud/", 0, 0, "untracked"},
  };
  EXPECT_EQ(stat.files, expected);
  EXPECT_EQ(stat.files_changed, expected.size());
  // The terms follow the list order and leave out zero entries: 1 + 5 + 1 + 1 + 2 + 2 = 12
  // insertions, and 2 from del.txt plus 1 from é.txt = 3 deletions.
  EXPECT_EQ(stat.insertions, 1 + 5 + 1 + 1 + 2 + 2);
  EXPECT_EQ(stat.deletions, 2 + 1);
}

TEST(DiffStat, ProjectInASubFolderUsesTheWorkTreesTop) {
  TestRepo repo;
  repo.write("top.txt", "t\n");
  repo.write("sub/x.txt", "x\n");
  repo.commit_all();
  repo.write("top.txt", "t\nu\n");
  repo.write("sub/x.txt", "x\ny\n");
  repo.write("sub/new.txt", "a\nb\nc\n");

  // Asking from "sub" must still report top.txt, which lies above it, and give each path from the
  // top folder.
  const auto stat = compute_diff_stat(repo.path("sub"), test_search_path());
  EXPECT_TRUE(stat.is_git_repo);
  const std::vector<GitFileStat> expected = {
      {"sub/x.txt", 1, 0, "modified"},
      {"top.txt", 1, 0, "modified"},
      {"sub/new.txt", 3, 0, "untracked"},  // read from the top, so counted
  };
  EXPECT_EQ(stat.files, expected);
}

// ordered_json keeps keys in the order they were inserted, where plain nlohmann::json would sort
// them, so comparing the dumped text pins the order.
TEST(DiffStat, RecordKeysGoOutInWireOrder) {
  GitDiffStat stat;
  stat.is_git_repo = true;
  stat.branch = "main";
  stat.files_changed = 1;
  stat.insertions = 2;
  stat.files = {{"a", 2, 0, "untracked"}};
  EXPECT_EQ(nlohmann::ordered_json(stat).dump(),
            R"({"is_git_repo":true,"branch":"main","files_changed":1,"insertions":2,"deletions":0,)"
            R"("files":[{"path":"a","insertions":2,"deletions":0,"status":"untracked"}]})");
}

TEST(TextFile, CountsLinesOfLargeFilesInPieces) {
  TestRepo repo;
  std::string big;
  // Each line takes 8 bytes, as é is two, so the file is 1,600,000 bytes long.
  for (int i = 0; i < 200000; ++i) big += "line \xC3\xA9\n";
  repo.write("big.txt", big);
  EXPECT_EQ(count_text_lines(repo.path("big.txt")), 200000);
  // The unfinished last line counts as a line too: 200000 + 1.
  repo.write("tail.txt", big + "last");
  EXPECT_EQ(count_text_lines(repo.path("tail.txt")), 200001);
  repo.write("crlf.txt", "a\r\nb\r\n");
  EXPECT_EQ(count_text_lines(repo.path("crlf.txt")), 2);
  // Broken UTF-8 far into the file, and a sequence cut by the end.
  repo.write("late-bad.txt", big + "\xC3(\n");
  EXPECT_EQ(count_text_lines(repo.path("late-bad.txt")), std::nullopt);
  // 0xE2 opens a three-byte sequence and only two bytes are there, so the file has no count at
  // all, not even for its good first line.
  repo.write("cut.txt", "ok\n\xE2\x82");
  EXPECT_EQ(count_text_lines(repo.path("cut.txt")), std::nullopt);
  EXPECT_EQ(count_text_lines(repo.path("missing.txt")), std::nullopt);
  EXPECT_EQ(count_text_lines(repo.root()), std::nullopt);  // a folder
}

TEST(TextFile, NeverWaitsOnANamedPipe) {
  TestRepo repo;
  // Opening a pipe for reading normally waits for a writer, and none ever comes here; a reader
  // that waited would hang the test.
  ASSERT_EQ(::mkfifo(repo.path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(count_text_lines(repo.path("pipe")), std::nullopt);
  EXPECT_EQ(read_text_file(repo.path("pipe"), 1024).error(), "Not a regular file: " + repo.path("pipe"));
  EXPECT_EQ(count_text_lines("/dev/zero"), std::nullopt);
}

TEST(TextFile, LeavesHugeFilesUncounted) {
  TestRepo repo;
  repo.write("huge.log", "");
  // Growing the file by resizing puts it one byte over the limit without writing its content.
  std::filesystem::resize_file(repo.path("huge.log"), kMaxCountedBytes + 1);
  EXPECT_EQ(count_text_lines(repo.path("huge.log")), std::nullopt);
  EXPECT_EQ(read_text_file(repo.path("huge.log"), kMaxCountedBytes).error().rfind("File is too large: ", 0), 0u);
}

}  // namespace
}  // namespace quillpane::gitdiff
