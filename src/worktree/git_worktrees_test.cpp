/*
 * Checks the git worktree and branch functions, mostly against real repositories created for the
 * test at hand. Tests of the WorktreeGit suite run once per locale and compare returned values
 * with what git or the file system shows afterwards. Parsing, naming and rebase detection need no
 * repository: they work on literal strings and hand-made .git files. Failures are compared by
 * their text, because the wording is part of what callers get.
 */
#include "worktree/git_worktrees.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "worktree/merge.hpp"
#include "worktree/test_repo.hpp"

namespace quillpane::worktree {
namespace {

using testing::GitLocaleTest;
using testing::TempFolder;
using testing::TestRepo;
namespace fs = std::filesystem;

// Errors that quote git keep its output untrimmed. The empty check comes first because back() on
// an empty string is undefined.
bool ends_with_line_feed(const std::string& text) { return !text.empty() && text.back() == '\n'; }

TEST(WorktreePorcelain, ParsesEntriesFlagsAndRefs) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes; conversion from a plain char pointer would end at the first
  // one. No octal digit may directly follow a \0, or it would become part of the escape.
  const std::string output =
      "worktree /r/repo\0HEAD 1111111111111111111111111111111111111111\0branch refs/heads/main\0\0"
      "worktree /r/.worktrees/feature-x\0HEAD 2222222222222222222222222222222222222222\0"
      "branch refs/heads/feature/x\0locked reason\nover lines\0\0"
      "worktree /r/.worktrees/det\0HEAD 3333333333333333333333333333333333333333\0detached\0prunable gone\0\0"
      "worktree /r/.worktrees/odd\0HEAD 4444444444444444444444444444444444444444\0branch refs/remotes/origin/x\0\0"
      "worktree /r/bare.git\0bare\0\0"
      "worktree /r/short\0HEAD abc\0detached\0\0"
      // A path with line breaks that look like fields stays one path.
      "worktree /r/evil\nHEAD 5555555555555555555555555555555555555555\nbranch refs/heads/x\n\nworktree /etc\0"
      "HEAD 6666666666666666666666666666666666666666\0branch refs/heads/evil\0\0"
      "worktree /r/nohead\0detached\0\0"s;
  // A detached entry is named by the first seven characters of its head, so 3333333... gives
  // (3333333); a head of three characters, or none, gives (detached). Only refs/heads/ is cut off,
  // so the remote ref keeps its full name. The locked and prunable fields leave no trace.
  const std::vector<GitWorktreeInfo> expected = {
      {"main", "/r/repo", "1111111111111111111111111111111111111111", false, false, false},
      {"feature/x", "/r/.worktrees/feature-x", "2222222222222222222222222222222222222222", false, false, false},
      {"(3333333)", "/r/.worktrees/det", "3333333333333333333333333333333333333333", false, true, false},
      {"refs/remotes/origin/x", "/r/.worktrees/odd", "4444444444444444444444444444444444444444", false, false,
       false},
      {"", "/r/bare.git", "", true, false, false},
      {"(detached)", "/r/short", "abc", false, true, false},
      {"evil", "/r/evil\nHEAD 5555555555555555555555555555555555555555\nbranch refs/heads/x\n\nworktree /etc",
       "6666666666666666666666666666666666666666", false, false, false},
      {"(detached)", "/r/nohead", "", false, true, false},
  };
  EXPECT_EQ(parse_worktree_porcelain(output), expected);
  EXPECT_TRUE(parse_worktree_porcelain("").empty());
  EXPECT_TRUE(parse_worktree_porcelain("HEAD 123\0branch refs/heads/x\0\0"s).empty());  // no path: dropped
  // Without a final empty field the last entry still counts.
  EXPECT_EQ(parse_worktree_porcelain("worktree /a\0bare\0"s).size(), 1u);
}

TEST(WorktreeNames, CleaningAndFolderPlacement) {
  struct Case {
    std::string root, branch;
    std::optional<std::string> clean;
    std::string path_or_error;
  };
  // White space goes first, then slashes: " /feature/login/ " becomes "/feature/login/", then
  // "feature/login", and the inner slash turns to "-" only in the folder name. A slash at the end
  // of the root does not change its parent. A bare relative root gives a relative folder, while
  // "/" and the empty root have no parent and fail.
  const Case cases[] = {
      {"/src/repo", " /feature/login/ ", "feature/login", "/src/.worktrees/feature-login"},
      {"/src/repo/", "a/b/c", "a/b/c", "/src/.worktrees/a-b-c"},
      {"/repo", "x", "x", "/.worktrees/x"},
      {"repo", "x", "x", ".worktrees/x"},
      {"/src/repo", "\xE3\x80\x80name\t", "name", "/src/.worktrees/name"},
      {"/", "x", "x", "Cannot determine parent directory"},
      {"", "x", "x", "Cannot determine parent directory"},
      {"/src/repo", "", std::nullopt, ""},
      {"/src/repo", " // ", std::nullopt, ""},
      {"/src/repo", " / / ", " ", "/src/.worktrees/ "},  // blanks first, then slashes: one blank stays
      {"/src/repo", "//", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_branch_name(c.branch), c.clean) << c.branch;
    if (!c.clean) continue;
    auto path = worktree_path_for(c.root, *c.clean);
    // One column serves both outcomes: the folder if there is one, else the error text.
    EXPECT_EQ(path.ok() ? *path : path.error(), c.path_or_error) << c.root;
  }
}

class WorktreeGit : public GitLocaleTest {};

TEST_P(WorktreeGit, AddCleansTheNameAndListsTheNewWorktree) {
  TestRepo repo;
  EXPECT_TRUE(list_worktrees(repo.root())->empty());  // the main worktree is never listed

  auto added = add_worktree(repo.root(), " /feature/login/ ", std::nullopt);
  ASSERT_TRUE(added.ok()) << added.error();
  const auto expected_path = repo.worktrees_folder() + "/feature-login";
  // Without a start point the new branch begins at the repository's current commit, hence
  // repo.head().
  EXPECT_EQ(*added, (GitWorktreeInfo{"feature/login", expected_path, repo.head(), false, false, false}));
  EXPECT_TRUE(fs::is_directory(expected_path));
  EXPECT_EQ(repo.branch(expected_path), "feature/login");

  auto listed = list_worktrees(repo.root());
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(*listed, std::vector<GitWorktreeInfo>{*added});
}

TEST_P(WorktreeGit, AddChecksOutAnExistingBranchIgnoringTheStartPoint) {
  TestRepo repo;
  // The branch stays on the first commit while main moves to the second, so a start point that was
  // honoured would show up as new_commit.
  const auto old_commit = repo.head();
  repo.git({"branch", "existing"});
  const auto new_commit = repo.commit_file("b.txt", "b\n", "second");

  auto added = add_worktree(repo.root(), "existing", std::string("main"));
  ASSERT_TRUE(added.ok()) << added.error();
  EXPECT_EQ(added->head, old_commit);
  EXPECT_NE(added->head, new_commit);
  EXPECT_EQ(repo.branch(added->path), "existing");
}

TEST_P(WorktreeGit, AddWhenTheFolderExistsReportsTheSecondRun) {
  TestRepo repo;
  // Git accepts an empty folder as the place for a worktree, so a file is put inside to make it
  // refuse.
  testing::write_file(repo.worktrees_folder() + "/taken/file.txt", "x");
  auto added = add_worktree(repo.root(), "taken", std::nullopt);
  ASSERT_FALSE(added.ok());
  // With position 0, rfind can match only at the start, which makes this a prefix check.
  EXPECT_EQ(added.error().rfind("git worktree add failed: ", 0), 0u) << added.error();
  EXPECT_TRUE(ends_with_line_feed(added.error()));
  EXPECT_NE(added.error().find(repo.worktrees_folder() + "/taken"), std::string::npos) << added.error();
}

TEST_P(WorktreeGit, ValidationFailsWithoutRunningGit) {
  TestRepo repo;
  struct Case {
    std::string root, branch, error;
  };
  const Case cases[] = {
      {repo.root(), "", "Branch name cannot be empty"},
      {repo.root(), " / ", "Branch name cannot be empty"},
      {"/", "x", "Cannot determine parent directory"},
  };
  for (const auto& c : cases) {
    auto added = add_worktree(c.root, c.branch, std::nullopt);
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error(), c.error);
  }
  EXPECT_EQ(rename_branch(repo.root(), "\t//\n").error(), "Branch name cannot be empty");
  // The refused calls must leave nothing behind: no worktree folder, and main still under its old
  // name.
  EXPECT_FALSE(fs::exists(repo.worktrees_folder()));
  EXPECT_EQ(repo.branch(), "main");
}

TEST_P(WorktreeGit, ValuesThatLookLikeOptionsAreRefusedBeforeGitRuns) {
  TestRepo repo;
  repo.git({"branch", "side"});
  // Building the array makes all the calls in the order written, so the checks after the loop see
  // their combined effect. The branch side exists to give the last merge a valid source, leaving
  // only the target to refuse.
  const std::pair<std::string, std::string> cases[] = {
      {add_worktree(repo.root(), "-b", std::nullopt).error(), "Branch name cannot start with \"-\": -b"},
      {add_worktree(repo.root(), "--orphan", std::nullopt).error(), "Branch name cannot start with \"-\": --orphan"},
      {add_worktree(repo.root(), "ok", std::string("--detach")).error(),
       "Start point cannot start with \"-\": --detach"},
      {delete_branch(repo.root(), "--all").error(), "Branch name cannot start with \"-\": --all"},
      {rename_branch(repo.root(), "-M").error(), "Branch name cannot start with \"-\": -M"},
      {merge_into_branch(repo.root(), "--abort", "main").error(), "Branch name cannot start with \"-\": --abort"},
      {merge_into_branch(repo.root(), "side", "-b").error(), "Branch name cannot start with \"-\": -b"},
  };
  for (const auto& [error, expected] : cases) EXPECT_EQ(error, expected);
  EXPECT_EQ(*list_branches(repo.root()), (std::vector<std::string>{"main", "side"}));
  EXPECT_FALSE(fs::exists(repo.worktrees_folder()));
  EXPECT_EQ(repo.branch(), "main");
}

TEST_P(WorktreeGit, AWorktreePathWithLineBreaksIsListedAsOnePath) {
  TestRepo repo;
  // Read line by line, this path would look like a second worktree at /etc with its own branch.
  const std::string tricky = repo.parent() + "/evil\nworktree /etc\nbranch refs/heads/x";
  // Git is called directly because add_worktree chooses the folder itself.
  repo.git({"worktree", "add", "-q", "-b", "tricky", tricky});
  auto listed = list_worktrees(repo.root());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].path, tricky);
  EXPECT_EQ((*listed)[0].branch_name, "tricky");
}

// Git can start the program named in core.fsmonitor when it looks for changed files. The script
// leaves a marker, so a missing marker after the three calls shows that it did not run.
TEST_P(WorktreeGit, TheRepositorysFileSystemMonitorProgramNeverRuns) {
  TestRepo repo;
  const std::string marker = repo.parent() + "/monitor-ran";
  const std::string monitor = repo.parent() + "/monitor.sh";
  testing::write_file(monitor, "#!/bin/sh\ntouch '" + marker + "'\nexit 1\n");
  fs::permissions(monitor, fs::perms::owner_all);
  repo.git({"config", "core.fsmonitor", monitor});
  repo.write("README.md", "changed\n");
  ASSERT_TRUE(check_status(repo.root()).ok());
  ASSERT_TRUE(list_worktrees(repo.root()).ok());
  ASSERT_TRUE(get_current_branch(repo.root()).ok());
  EXPECT_FALSE(fs::exists(marker));
  // The check is sound: git itself does start it.
  testing::git_succeeds(repo.root(), {"status", "--porcelain"});
  EXPECT_TRUE(fs::exists(marker));
}

TEST_P(WorktreeGit, ListsDetachedAndRebasingWorktrees) {
  TestRepo repo;
  // All three begin at the same commit. README.md is later changed differently on main and on
  // rebasing, which gives the rebase its conflict.
  auto plain = add_worktree(repo.root(), "plain", std::nullopt);
  auto detached = add_worktree(repo.root(), "detached", std::nullopt);
  auto rebasing = add_worktree(repo.root(), "rebasing", std::nullopt);
  ASSERT_TRUE(plain && detached && rebasing);

  repo.git_at(detached->path, {"checkout", "-q", "--detach"});
  // A rebase stopped on a conflict leaves that worktree detached mid-rebase.
  repo.commit_file("README.md", "theirs\n", "on main");
  repo.commit_file("README.md", "ours\n", "on rebasing", rebasing->path);
  EXPECT_FALSE(testing::git_succeeds(rebasing->path, {"rebase", "main"}));

  auto listed = list_worktrees(repo.root());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed->size(), 3u);
  // A missing path records a failure and yields an empty entry, so the remaining checks still run.
  auto find = [&](const std::string& path) {
    for (const auto& info : *listed) {
      if (info.path == path) return info;
    }
    ADD_FAILURE() << path << " is not listed";
    return GitWorktreeInfo{};
  };
  EXPECT_EQ(find(plain->path), *plain);
  const auto d = find(detached->path);
  // Detaching does not move the commit, so the head returned by add still gives the name.
  EXPECT_EQ(d.branch_name, "(" + detached->head.substr(0, 7) + ")");
  EXPECT_TRUE(d.is_detached);
  EXPECT_FALSE(d.is_rebasing);
  const auto r = find(rebasing->path);
  EXPECT_TRUE(r.is_detached);
  EXPECT_TRUE(r.is_rebasing);
  // The stopped rebase has moved HEAD onto main's commit, so the name is checked against the
  // listed head, not the one add returned.
  EXPECT_EQ(r.branch_name, "(" + r.head.substr(0, 7) + ")");
}

TEST_P(WorktreeGit, RemoveDeletesAWorktreeWithChangesAndKeepsItsBranch) {
  TestRepo repo;
  auto added = add_worktree(repo.root(), "gone", std::nullopt);
  ASSERT_TRUE(added.ok()) << added.error();
  // Git refuses to remove a worktree with modified or untracked files unless forced, so there is
  // one of each.
  repo.write("README.md", "changed\n", added->path);
  repo.write("untracked.txt", "new\n", added->path);

  ASSERT_TRUE(remove_worktree(repo.root(), added->path).ok());
  EXPECT_FALSE(fs::exists(added->path));
  EXPECT_TRUE(list_worktrees(repo.root())->empty());
  EXPECT_EQ(*list_branches(repo.root()), (std::vector<std::string>{"gone", "main"}));

  auto again = remove_worktree(repo.root(), added->path);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().rfind("git worktree remove failed: ", 0), 0u);
}

TEST_P(WorktreeGit, StatusLinesKeepTheirLeadingBlank) {
  TestRepo repo;
  EXPECT_TRUE(check_status(repo.root())->empty());
  repo.write("README.md", "changed\n");
  repo.write("new.txt", "x\n");
  repo.write("staged.txt", "s\n");
  repo.git({"add", "staged.txt"});
  // The first column is the index, the second the working tree. README.md was changed but not
  // added, so its line starts with a blank, and trimming would shift the columns.
  EXPECT_EQ(*check_status(repo.root()), (std::vector<std::string>{" M README.md", "A  staged.txt", "?? new.txt"}));
}

TEST_P(WorktreeGit, BranchesRenameDeleteAndCurrentBranch) {
  TestRepo repo;
  // Created out of order, to tell sorting by name from order of creation.
  repo.git({"branch", "zeta"});
  repo.git({"branch", "alpha"});
  EXPECT_EQ(*list_branches(repo.root()), (std::vector<std::string>{"alpha", "main", "zeta"}));

  auto added = add_worktree(repo.root(), "work", std::nullopt);
  ASSERT_TRUE(added.ok());
  // The rename acts on the branch checked out at the given path and cleans the new name as
  // add_worktree does.
  ASSERT_TRUE(rename_branch(added->path, " /team/renamed/ ").ok());
  EXPECT_EQ(*get_current_branch(added->path), "team/renamed");

  ASSERT_TRUE(delete_branch(repo.root(), "zeta").ok());
  auto missing = delete_branch(repo.root(), "zeta");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().rfind("git branch -D failed: ", 0), 0u);
  EXPECT_TRUE(ends_with_line_feed(missing.error()));

  repo.git({"checkout", "-q", "--detach"});
  // A detached HEAD gives the word HEAD and no error; read_start in merge.cpp relies on that to
  // tell the two states apart.
  EXPECT_EQ(*get_current_branch(repo.root()), "HEAD");
}

// When git ran and refused, the text starts with "git ... failed: " and ends with git's own
// output. When it could not be started in the folder, it starts with "Failed to run" and carries
// the system's text without a line break.
TEST_P(WorktreeGit, FailuresCarryGitsWordsAndMessages) {
  TempFolder plain;
  auto not_repo = list_worktrees(plain.path());
  ASSERT_FALSE(not_repo.ok());
  EXPECT_EQ(not_repo.error().rfind("git worktree list failed: ", 0), 0u);
  EXPECT_TRUE(ends_with_line_feed(not_repo.error()));

  auto no_folder = list_worktrees(plain.path() + "/missing");
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error(), "Failed to run git worktree list: No such file or directory");
  EXPECT_EQ(get_current_branch(plain.path() + "/missing").error(),
            "Failed to run git rev-parse: No such file or directory");
  EXPECT_EQ(check_status(plain.path() + "/missing").error(), "Failed to run git status: No such file or directory");
}

// The planted script would show itself twice: by printing "planted" where main is expected, and by
// leaving a file beside itself.
TEST_P(WorktreeGit, GitInTheRepositoryIsNeverRun) {
  TestRepo repo;
  // A search path that ends in ":" names the current folder, here the repository.
  testing::write_file(repo.root() + "/git", "#!/bin/sh\ntouch \"$(dirname \"$0\")/planted-ran\"\necho planted\n");
  fs::permissions(repo.root() + "/git", fs::perms::owner_all);
  testing::ScopedEnv path("PATH", std::string(::getenv("PATH")) + ":");
  EXPECT_EQ(*get_current_branch(repo.root()), "main");
  EXPECT_FALSE(fs::exists(repo.root() + "/planted-ran"));
}

INSTANTIATE_TEST_SUITE_P(Locales, WorktreeGit, testing::test_locales(), testing::locale_name);

TEST(WorktreeRebasing, ReadsTheGitdirLinkAndResolvesRelativeOnes) {
  TempFolder dir;
  const auto& base = dir.path();
  testing::write_file(base + "/abs/.git", "gitdir: " + base + "/meta/abs\n");
  fs::create_directories(base + "/meta/abs/rebase-merge");
  // A relative link counts from the folder that holds .git, so /rel with ../meta/rel leads to
  // /meta/rel. The marker here is rebase-apply, as a plain file: either name counts, and it need
  // not be a folder.
  testing::write_file(base + "/rel/.git", "gitdir: ../meta/rel\n");
  testing::write_file(base + "/meta/rel/rebase-apply", "");
  testing::write_file(base + "/idle/.git", "gitdir: " + base + "/meta/idle\n");
  fs::create_directories(base + "/meta/idle");
  testing::write_file(base + "/other/.git", "not a link\n");
  fs::create_directories(base + "/folder/.git/rebase-merge");

  EXPECT_TRUE(is_worktree_rebasing(base + "/abs"));
  EXPECT_TRUE(is_worktree_rebasing(base + "/rel"));
  EXPECT_FALSE(is_worktree_rebasing(base + "/idle"));
  EXPECT_FALSE(is_worktree_rebasing(base + "/other"));
  EXPECT_FALSE(is_worktree_rebasing(base + "/folder"));  // ".git" is a folder: not read
  EXPECT_FALSE(is_worktree_rebasing(base + "/missing"));
}

TEST(WorktreeRebasing, AGitFileThatIsNotASmallRegularFileIsNotRead) {
  TempFolder dir;
  const auto& base = dir.path();
  fs::create_directories(base + "/pipe");
  // Opening a pipe for reading normally waits for a writer, so reading it without checking the
  // file type would hang.
  ASSERT_EQ(::mkfifo((base + "/pipe/.git").c_str(), 0600), 0);
  fs::create_directories(base + "/device");
  // This device yields bytes without end yet reports a size of zero, so a size check alone would
  // not stop the read.
  fs::create_symlink("/dev/zero", base + "/device/.git");
  fs::create_directories(base + "/meta/big/rebase-merge");
  // Apart from its size this file is a good link, and rebase-merge exists. Only the padding of 64
  // KiB makes the answer false.
  testing::write_file(base + "/big/.git", "gitdir: " + base + "/meta/big\n" + std::string(64 * 1024, '\n'));
  for (const char* name : {"/pipe", "/device", "/big"}) EXPECT_FALSE(is_worktree_rebasing(base + name)) << name;
}

}  // namespace
}  // namespace quillpane::worktree
