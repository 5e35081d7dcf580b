/*
 * Runs the single-file and list diffs on a real repository and checks texts, status, language and
 * refusals. The fixture commits a small set of files before each test; a test then changes the
 * work tree or the index and looks at the record that comes back. Expected successes go through
 * must, which turns an error into a failed test, while refusals are read from the Result itself.
 * The last two tests need no repository: they cover the JSON key order and the extension table.
 */
#include "gitdiff/file_diff.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "gitdiff/language.hpp"
#include "gitdiff/test_repo.hpp"

namespace quillpane::gitdiff {
namespace {

using testing::TestRepo;
using testing::test_search_path;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Throws with the error's text when the result failed, so gtest reports the reason and the value
// is never read from a failed result.
template <typename T>
T must(Result<T> result) {
  if (!result) throw std::runtime_error("unexpected error: " + result.error());
  return std::move(result).value();
}

class FileDiffTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so these files are committed afresh each time
  // and no edit leaks into another test.
  void SetUp() override {
    repo.write("tracked.txt", "a\nb\n");
    repo.write("staged.txt", "s\n");
    repo.write("gone.txt", "g\n");
    repo.write("emptied.txt", "e\n");
    // This name, read as a pattern, would match a1.txt, because "[1]" stands for the single
    // character 1. That is why both files exist.
    repo.write("a[1].txt", "lit\n");
    repo.write("a1.txt", "one\n");
    repo.write("sub/deep.txt", "d\n");
    repo.commit_all();
  }

  GitFileDiff diff(const std::string& path) const {
    return must(compute_file_diff(repo.root(), path, test_search_path()));
  }

  TestRepo repo;
};

TEST_F(FileDiffTest, ChangedInTheWorkTreeOnly) {
  // Only the second line differs, so "a" stays as context and the diff holds "-b" followed by
  // "+B".
  repo.write("tracked.txt", "a\nB\n");
  const auto d = diff("tracked.txt");
  EXPECT_EQ(d.path, "tracked.txt");
  EXPECT_EQ(d.old_content, "a\nb\n");
  EXPECT_EQ(d.new_content, "a\nB\n");
  EXPECT_EQ(d.status, "modified");
  EXPECT_EQ(d.language, "plaintext");
  EXPECT_TRUE(d.diff_text.starts_with("diff --git a/tracked.txt b/tracked.txt\n")) << d.diff_text;
  EXPECT_TRUE(contains(d.diff_text, "\n-b\n+B\n")) << d.diff_text;
}

TEST_F(FileDiffTest, ChangedInTheIndexOnlyShowsTheStagedDiff) {
  // After the add, the work tree equals the index and the plain diff is empty, which makes
  // file_diff fall back to the cached one.
  repo.write("staged.txt", "s\nt\n");
  repo.git({"add", "staged.txt"});
  const auto d = diff("staged.txt");
  EXPECT_EQ(d.status, "modified");
  EXPECT_TRUE(d.diff_text.starts_with("diff --git a/staged.txt b/staged.txt\n")) << d.diff_text;
  EXPECT_TRUE(contains(d.diff_text, "\n+t\n"));
}

TEST_F(FileDiffTest, UntrackedFileGetsAMadeUpDiff) {
  // Mixes a CRLF ending with a last line that has no newline; both still come out as ordinary
  // added lines, three in all.
  repo.write("notes.md", "# T\none\r\ntwo");
  const auto d = diff("notes.md");
  EXPECT_EQ(d.status, "added");
  EXPECT_EQ(d.old_content, "");
  EXPECT_EQ(d.language, "markdown");
  EXPECT_EQ(d.diff_text,
            "diff --git a/notes.md b/notes.md\n"
            "new file mode 100644\n"
            "--- /dev/null\n"
            "+++ b/notes.md\n"
            "@@ -0,0 +1,3 @@\n"
            "+# T\n"
            "+one\n"
            "+two\n");
}

TEST_F(FileDiffTest, StagedNewFileShowsGitsOwnDiff) {
  repo.write("fresh.ts", "x\n");
  repo.git({"add", "fresh.ts"});
  const auto d = diff("fresh.ts");
  EXPECT_EQ(d.status, "added");
  EXPECT_EQ(d.language, "typescript");
  // Git writes an "index" line with a zero id for the side that doesn't exist; new_file_diff
  // writes no such line, so its presence tells the two apart.
  EXPECT_TRUE(contains(d.diff_text, "\nindex 0000000..")) << d.diff_text;  // git's, not made up
  EXPECT_TRUE(contains(d.diff_text, "\n+x\n"));
}

TEST_F(FileDiffTest, DeletedEmptiedAndUnknownFiles) {
  // Removing the file and emptying it both leave new_content blank. Only the look at the disk
  // separates "deleted" here from "modified" for emptied.txt below.
  repo.remove("gone.txt");
  const auto gone = diff("gone.txt");
  EXPECT_EQ(gone.new_content, "");
  EXPECT_EQ(gone.old_content, "g\n");
  EXPECT_EQ(gone.status, "deleted");
  EXPECT_TRUE(contains(gone.diff_text, "\n-g\n"));

  repo.write("emptied.txt", "");
  EXPECT_EQ(diff("emptied.txt").status, "modified");

  // A file that neither git nor the disk knows is no error: both texts are empty, which gives the
  // status "modified" and no diff.
  const auto unknown = diff("missing.txt");
  EXPECT_EQ(unknown, (GitFileDiff{"missing.txt", "", "", "", "modified", "plaintext"}));
}

TEST_F(FileDiffTest, NamesAreLiteralNotPatterns) {
  // Both files change, so a pathspec taken as a pattern would bring the "+two" of a1.txt into the
  // answer.
  repo.write("a[1].txt", "lit\nmore\n");
  repo.write("a1.txt", "one\ntwo\n");
  const auto d = diff("a[1].txt");
  EXPECT_TRUE(contains(d.diff_text, "+more")) << d.diff_text;
  EXPECT_FALSE(contains(d.diff_text, "a1.txt")) << d.diff_text;
  EXPECT_FALSE(contains(d.diff_text, "+two"));
}

TEST_F(FileDiffTest, UnusualNamesKeepTheirText) {
  // Git may quote such names in the diff's header, so only the body is checked. The old content
  // shows that the name also reached "HEAD:" unchanged.
  for (const std::string name : {"sp ace.txt", "q\"uote.txt", "\xC3\xA9t\xC3\xA9.txt"}) {
    repo.write(name, "v1\n");
    repo.commit_all();
    repo.write(name, "v1\nv2\n");
    const auto d = diff(name);
    EXPECT_EQ(d.status, "modified") << name;
    EXPECT_EQ(d.old_content, "v1\n") << name;
    EXPECT_TRUE(contains(d.diff_text, "\n+v2\n")) << name;
  }
}

TEST_F(FileDiffTest, ProjectInASubFolderReadsFromTheWorkTreesTop) {
  // The path is given from the top although the project is "sub". Read from the project folder it
  // would become sub/sub/deep.txt, which doesn't exist, and the status would turn to "deleted".
  repo.write("sub/deep.txt", "d\ne\n");
  const auto d = must(compute_file_diff(repo.path("sub"), "sub/deep.txt", test_search_path()));
  EXPECT_EQ(d.status, "modified");  // not "deleted"
  EXPECT_EQ(d.new_content, "d\ne\n");
  EXPECT_EQ(d.old_content, "d\n");
  EXPECT_TRUE(contains(d.diff_text, "\n+e\n"));
}

TEST_F(FileDiffTest, UserColourSettingsDoNotReachTheDiff) {
  repo.write("tracked.txt", "a\nB\n");
  // Git reads extra settings from these numbered variables. With "always" it colours output even
  // when writing to a pipe, so only the --no-color option keeps the escape codes out.
  testing::ScopedEnv count("GIT_CONFIG_COUNT", "1");
  testing::ScopedEnv key("GIT_CONFIG_KEY_0", "color.ui");
  testing::ScopedEnv value("GIT_CONFIG_VALUE_0", "always");
  const auto d = diff("tracked.txt");
  EXPECT_FALSE(contains(d.diff_text, "\x1b[")) << d.diff_text;
  EXPECT_TRUE(contains(d.diff_text, "\n+B\n"));
}

TEST_F(FileDiffTest, ListsKeepTheGivenOrderAndRepeats) {
  repo.write("tracked.txt", "a\nB\n");
  repo.write("new.md", "n\n");
  // The path listed twice is answered twice, with equal records, and an empty list gives an empty
  // answer, not an error.
  const auto diffs = must(compute_file_diffs(repo.root(), {"new.md", "tracked.txt", "new.md"}, test_search_path()));
  ASSERT_EQ(diffs.size(), 3u);
  EXPECT_EQ(diffs[0].path, "new.md");
  EXPECT_EQ(diffs[1].path, "tracked.txt");
  EXPECT_EQ(diffs[0], diffs[2]);
  EXPECT_EQ(diffs[0], diff("new.md"));
  EXPECT_TRUE(must(compute_file_diffs(repo.root(), {}, test_search_path())).empty());
}

TEST_F(FileDiffTest, PathsThatLeaveTheWorkTreeAreRefused) {
  // The file really exists one level above the repository, so "../secret.txt" has to be refused
  // for where it lies, not because it is missing.
  const std::string secret = repo.outside() + "/secret.txt";
  worktree::testing::write_file(secret, "secret\n");
  // Two links lead out of the work tree, one to a file and one to a folder; the third points to a
  // tracked file and must still be answered.
  std::filesystem::create_symlink(secret, repo.path("out-link.txt"));
  std::filesystem::create_symlink(repo.outside(), repo.path("out-dir"));
  std::filesystem::create_symlink(repo.path("tracked.txt"), repo.path("in-link.txt"));
  // The entries climb out by "..", use absolute paths, follow the outward links, or name no file
  // below the top: "." and "sub/.." resolve to the top folder itself.
  const std::string refused[] = {
      "../secret.txt",  "sub/../../secret.txt", secret, "/etc/passwd", "/etc/shadow", "/proc/self/environ",
      "out-link.txt",   "out-dir/secret.txt",   "",     ".",           "sub/..",
  };
  for (const auto& path : refused) {
    const auto d = compute_file_diff(repo.root(), path, test_search_path());
    ASSERT_FALSE(d) << path << " answered " << d->new_content;
    EXPECT_EQ(d.error(), "Path is outside the repository: " + path);
  }
  // One refused entry refuses the whole list.
  const auto list = compute_file_diffs(repo.root(), {"tracked.txt", "../secret.txt"}, test_search_path());
  // Stops the test before error() is read if the list was wrongly answered.
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error(), "Path is outside the repository: ../secret.txt");
  // Links that stay inside, and the work tree's own absolute paths, still answer.
  EXPECT_EQ(diff("in-link.txt").new_content, "a\nb\n");
  EXPECT_EQ(diff(repo.path("tracked.txt")).new_content, "a\nb\n");
}

TEST_F(FileDiffTest, HostileFilesNeitherBlockNorGrowTheReader) {
  // Nothing ever writes to this pipe, so reading it like a regular file would block; the expected
  // answer is an empty text.
  ASSERT_EQ(::mkfifo(repo.path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(diff("pipe").new_content, "");

  // A sparse work-tree file far over the limit.
  repo.write("huge.bin", "");
  // The size is 2 GiB, against a limit of 4 MiB. The wide type is needed because 2 << 30 doesn't
  // fit a 32-bit int.
  std::filesystem::resize_file(repo.path("huge.bin"), std::uintmax_t{2} << 30);
  const auto huge = compute_file_diff(repo.root(), "huge.bin", test_search_path());
  ASSERT_FALSE(huge);
  EXPECT_TRUE(huge.error().starts_with("File is too large: " + repo.path("huge.bin") + " (")) << huge.error();

  // A committed version over the limit: git's answer is cut off, not held.
  repo.write("old.txt", std::string(kMaxDiffFileBytes + 1, 'x'));
  repo.commit_all();
  // The work-tree copy is now tiny, so the refusal can only come from git's side. The diff, a
  // little over 4 MiB, stays under its own 12 MiB limit, and it is the committed text that goes
  // over, hence "4 MiB" in the message.
  repo.write("old.txt", "short\n");
  const auto old = compute_file_diff(repo.root(), "old.txt", test_search_path());
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error(), "Diff is too large: old.txt (more than 4 MiB)");
}

TEST(FileDiffRecord, KeysGoOutInWireOrder) {
  // The values are given by position, so this also depends on the order of the struct's fields.
  EXPECT_EQ(nlohmann::ordered_json(GitFileDiff{"p", "o", "n", "d", "added", "go"}).dump(),
            R"({"path":"p","old_content":"o","new_content":"n","diff_text":"d","status":"added","language":"go"})");
}

TEST(InferLanguage, ExtensionTable) {
  // The odd paths near the end fix the edges: only the last part of "x.d.ts" counts, a closing
  // slash is ignored in "dir.ts/", and the name of ".bashrc" is not taken as an extension.
  const std::pair<std::string, std::string> cases[] = {
      {"src/a.ts", "typescript"}, {"main.tsx", "typescript"}, {"a.js", "javascript"},
      {"a.jsx", "javascript"}, {"a.mjs", "javascript"}, {"a.cjs", "javascript"},
      {"a.py", "python"}, {"a.rb", "ruby"}, {"a.go", "go"}, {"a.rs", "rust"},
      {"a.c", "c"}, {"lib.h", "c"}, {"a.cpp", "cpp"}, {"a.cc", "cpp"}, {"a.cxx", "cpp"},
      {"a.hpp", "cpp"}, {"a.cs", "csharp"}, {"A.java", "java"}, {"a.kt", "kotlin"},
      {"a.kts", "kotlin"}, {"a.swift", "swift"}, {"a.md", "markdown"},
      {"a.markdown", "markdown"}, {"a.html", "html"}, {"a.htm", "html"}, {"a.css", "css"},
      {"a.scss", "scss"}, {"styles.sass", "scss"}, {"a.json", "json"}, {"a.yaml", "yaml"},
      {"a.yml", "yaml"}, {"a.toml", "toml"}, {"a.xml", "xml"}, {"a.sql", "sql"},
      {"a.sh", "shell"}, {"a.bash", "shell"}, {"a.zsh", "shell"}, {"a.vue", "vue"},
      {"a.php", "php"}, {"a.lua", "lua"}, {"a.zig", "zig"}, {"a.ex", "elixir"},
      {"a.exs", "elixir"}, {"a.erl", "erlang"}, {"a.hs", "haskell"}, {"a.ml", "ocaml"},
      {"view.mli", "ocaml"}, {"a.astro", "astro"}, {"a.svelte", "svelte"}, {"a.dart", "dart"},
      {"a.r", "r"},
      // no extension, unknown, or not an exact match
      {"Makefile", "plaintext"}, {".bashrc", "plaintext"}, {"archive.tar.GZ", "plaintext"},
      {"A.TS", "plaintext"}, {"README.Md", "plaintext"}, {"a.R", "plaintext"},
      {"a.", "plaintext"}, {"", "plaintext"}, {"dir.ts/", "typescript"},
      {"x.d.ts", "typescript"}, {"..ts", "typescript"}, {"a.\xff", "plaintext"},
  };
  for (const auto& [path, id] : cases) EXPECT_EQ(infer_language(path), id) << path;
}

}  // namespace
}  // namespace quillpane::gitdiff
