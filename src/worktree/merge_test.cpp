/*
 * Runs merge_into_branch and is_branch_merged against real temporary git repositories, and checks
 * merged_list_contains and the JSON form of MergeResult on plain values. The merge tests mostly
 * start from MergeRepo, then compare the returned message with the state git is left in: the
 * branch checked out and whether the target contains the feature commit. A refusal or a conflict
 * arrives as an ok Result with success false, while a failed git step arrives as an error. The
 * WorktreeMerge tests run under two locales, so the expected texts must not depend on git's
 * language.
 */
#include "worktree/merge.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "worktree/git_worktrees.hpp"
#include "worktree/test_repo.hpp"

namespace quillpane::worktree {
namespace {

using testing::GitLocaleTest;
using testing::TestRepo;
namespace fs = std::filesystem;

const std::string kSuccessDevelop = "Successfully merged 'feature' into 'develop'.";

// A repository with "feature" one commit ahead of "main" and "develop".
struct MergeRepo : TestRepo {
  // The order fixes the history: "develop" is created while HEAD is still at the initial commit,
  // so it starts equal to "main". The last checkout puts the main worktree back on "main", the
  // starting point that the later branch checks rely on.
  MergeRepo() {
    git({"branch", "develop"});
    git({"checkout", "-q", "-b", "feature"});
    feature_commit = commit_file("feature.txt", "feature\n", "feature work");
    git({"checkout", "-q", "main"});
  }
  // Git answers through its exit code here, and a commit counts as its own ancestor. An unknown
  // branch also gives false, because git_succeeds does not tell "no" from a failed command.
  bool contains(const std::string& branch, const std::string& commit) const {
    return testing::git_succeeds(root(), {"merge-base", "--is-ancestor", commit, branch});
  }
  std::string feature_commit;
};

// For tests that expect a value. An error is recorded as a non-fatal failure and replaced by a
// default MergeResult, so the caller's checks go on without dereferencing an error.
MergeResult must_merge(const std::string& root, const std::string& source, const std::string& target) {
  auto result = merge_into_branch(root, source, target);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? *result : MergeResult{};
}

TEST(MergeResultJson, KeysInWireOrder) {
  // ordered_json keeps insertion order, so comparing the dumped text also pins the order of the
  // keys.
  const nlohmann::ordered_json j = MergeResult{false, "m", true, {"a.txt"}};
  EXPECT_EQ(j.dump(), R"({"success":false,"message":"m","hasConflicts":true,"conflictFiles":["a.txt"]})");
}

TEST(MergedList, MatchesTrimmedLinesWithoutMarkers) {
  // The sample mixes the forms to be trimmed: indentation, a carriage return, trailing spaces and
  // both markers. It also ends in a newline, after which an empty piece may remain.
  const std::string output = "  alpha\n* current\r\n+ elsewhere\n  feature/x  \n";
  struct Case {
    std::string branch;
    bool merged;
  };
  // "alph" rules out prefix matches, "* current" shows that the marker is not part of the name,
  // and an empty name must not match the end of the output.
  const Case cases[] = {{"alpha", true},     {"current", true}, {"elsewhere", true}, {"feature/x", true},
                        {"* current", false}, {"alph", false},   {"", false},         {"missing", false}};
  for (const auto& c : cases) EXPECT_EQ(merged_list_contains(output, c.branch), c.merged) << c.branch;
}

class WorktreeMerge : public GitLocaleTest {};

TEST_P(WorktreeMerge, RefusesTheSameBranchAndADirtyMainWorktree) {
  MergeRepo repo;
  auto same = must_merge(repo.root(), "feature", "feature");
  EXPECT_EQ(same.message, "Source and target branch are the same.");
  EXPECT_FALSE(same.success);
  EXPECT_FALSE(same.has_conflicts);

  // These steps add up to the 3 in the message: README.md is modified, feature-copy.txt is
  // untracked, and second.txt is modified after its commit. commit_file stages only the file it is
  // given, so the first two stay uncommitted.
  repo.write("README.md", "changed\n");
  repo.write("feature-copy.txt", "x\n");
  repo.commit_file("second.txt", "2\n", "second");
  repo.write("second.txt", "changed\n");
  auto dirty = must_merge(repo.root(), "feature", "develop");
  EXPECT_FALSE(dirty.success);
  EXPECT_FALSE(dirty.has_conflicts);
  EXPECT_TRUE(dirty.conflict_files.empty());
  EXPECT_EQ(dirty.message, "The main worktree has 3 uncommitted change(s). Please commit or stash them first.");
  // The refusal must come before git changes anything, so neither the current branch nor "develop"
  // has moved.
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_FALSE(repo.contains("develop", repo.feature_commit));
}

TEST_P(WorktreeMerge, SucceedsAndSwitchesBack) {
  MergeRepo repo;
  auto merged = must_merge(repo.root(), "feature", "develop");
  EXPECT_TRUE(merged.success);
  EXPECT_FALSE(merged.has_conflicts);
  EXPECT_EQ(merged.message, kSuccessDevelop);
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_TRUE(repo.contains("develop", repo.feature_commit));
  // Shows that the merge went to the target and not to the branch that was checked out at the
  // start.
  EXPECT_FALSE(repo.contains("main", repo.feature_commit));
}

TEST_P(WorktreeMerge, AlreadyOnTheTargetStaysThere) {
  MergeRepo repo;
  auto merged = must_merge(repo.root(), "feature", "main");
  EXPECT_TRUE(merged.success);
  EXPECT_EQ(merged.message, "Successfully merged 'feature' into 'main'.");
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_TRUE(repo.contains("main", repo.feature_commit));
}

TEST_P(WorktreeMerge, CreatesAMissingTargetAtTheCurrentCommit) {
  MergeRepo repo;
  // "release" does not exist yet. The commit of "main" is noted before the call, because the new
  // branch has to start from it.
  const auto main_commit = repo.head();
  auto merged = must_merge(repo.root(), "feature", "release");
  EXPECT_TRUE(merged.success);
  EXPECT_EQ(merged.message, "Successfully merged 'feature' into 'release'.");
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_TRUE(repo.contains("release", main_commit));
  EXPECT_TRUE(repo.contains("release", repo.feature_commit));
}

TEST_P(WorktreeMerge, ConflictIsLeftInProgressOnTheTarget) {
  MergeRepo repo;
  // Both sides change the same two files in different ways: README.md is edited from a common
  // version, while other.txt is added separately on each side. That gives two conflicts of
  // different kinds.
  repo.git({"checkout", "-q", "feature"});
  repo.commit_file("README.md", "feature side\n", "feature edit");
  repo.commit_file("other.txt", "feature side\n", "feature other");
  repo.git({"checkout", "-q", "develop"});
  repo.commit_file("README.md", "develop side\n", "develop edit");
  repo.commit_file("other.txt", "develop side\n", "develop other");
  // Starting on "main" makes the later check meaningful: ending on "develop" then proves that the
  // call switched there and stayed.
  repo.git({"checkout", "-q", "main"});

  auto merged = must_merge(repo.root(), "feature", "develop");
  EXPECT_FALSE(merged.success);
  EXPECT_TRUE(merged.has_conflicts);
  EXPECT_EQ(merged.conflict_files, (std::vector<std::string>{"README.md", "other.txt"}));
  EXPECT_EQ(merged.message,
            "Merge conflicts detected when merging 'feature' into 'develop'. Resolve them in your terminal or "
            "editor, then commit the result.");
  EXPECT_EQ(repo.branch(), "develop");
  // Git keeps MERGE_HEAD while a merge waits for its commit, so its presence shows that the merge
  // was not aborted and can still be resolved.
  EXPECT_TRUE(fs::exists(repo.root() + "/.git/MERGE_HEAD"));
}

TEST_P(WorktreeMerge, TargetCheckedOutElsewhereFailsWithoutMoving) {
  MergeRepo repo;
  // Git refuses to check out a branch that another worktree holds, so the linked worktree makes
  // the checkout step fail before a merge begins.
  auto linked = add_worktree(repo.root(), "develop", std::nullopt);
  ASSERT_TRUE(linked.ok()) << linked.error();
  auto merged = merge_into_branch(repo.root(), "feature", "develop");
  ASSERT_FALSE(merged.ok());
  // rfind with position 0 can match only at the start, which makes this a prefix test. The rest of
  // the text is git's own and is left open.
  EXPECT_EQ(merged.error().rfind("Failed to checkout develop: ", 0), 0u) << merged.error();
  EXPECT_EQ(repo.branch(), "main");
}

TEST_P(WorktreeMerge, DetachedStartReturnsToItsCommit) {
  MergeRepo repo;
  repo.git({"checkout", "-q", "--detach"});
  const auto start = repo.head();
  auto merged = must_merge(repo.root(), "feature", "develop");
  EXPECT_TRUE(merged.success);
  EXPECT_EQ(merged.message, kSuccessDevelop);
  // A detached HEAD has no branch name and prints as "HEAD", so the commit must be compared as
  // well to prove the return.
  EXPECT_EQ(repo.branch(), "HEAD");
  EXPECT_EQ(repo.head(), start);
  EXPECT_TRUE(repo.contains("develop", repo.feature_commit));
}

TEST_P(WorktreeMerge, FailedSwitchBackIsAWarningAfterSuccess) {
  MergeRepo repo;
  // The hook makes the return to "main" fail after git has done its part.
  testing::write_file(repo.root() + "/.git/hooks/post-checkout",
                      "#!/bin/sh\n[ \"$(git symbolic-ref -q HEAD)\" = refs/heads/main ] || exit 0\n"
                      "echo '  refused by hook  ' >&2\nexit 1\n");
  // Git skips a hook that is not executable. The hook also runs on the switch to "develop", but
  // exits 0 there, so only the way back fails.
  fs::permissions(repo.root() + "/.git/hooks/post-checkout", fs::perms::owner_all);
  auto merged = must_merge(repo.root(), "feature", "develop");
  EXPECT_TRUE(merged.success);
  // The middle holds git's trimmed error output, which ends with the hook's line.
  const std::string start = kSuccessDevelop + " Warning: could not switch back to 'main': ";
  const std::string end = "refused by hook. Your main worktree is now on 'develop'.";
  EXPECT_EQ(merged.message.substr(0, start.size()), start) << merged.message;
  // Guards the subtraction below: with a shorter message the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(merged.message.size(), end.size());
  EXPECT_EQ(merged.message.substr(merged.message.size() - end.size()), end) << merged.message;
}

TEST_P(WorktreeMerge, MergeFailureWithoutConflictsIsAbortedAndSwitchedBack) {
  MergeRepo repo;
  // The target exists, so the failure comes from the merge itself. Unlike a conflict, it must
  // leave the main worktree where it started.
  auto merged = merge_into_branch(repo.root(), "no-such-branch", "develop");
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().rfind("git merge failed: ", 0), 0u) << merged.error();
  EXPECT_EQ(repo.branch(), "main");
}

TEST_P(WorktreeMerge, StatusFailurePassesItsTextOn) {
  // A plain folder is no repository, so the status check fails before the branch names matter.
  testing::TempFolder plain;
  auto merged = merge_into_branch(plain.path(), "a", "b");
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().rfind("git status failed: ", 0), 0u) << merged.error();
}

TEST_P(WorktreeMerge, IsMergedUsesTheDefaultBranch) {
  struct Case {
    std::string name;
    std::function<void(TestRepo&)> arrange;
    std::string branch;
    std::optional<bool> merged;  // none: "Could not determine default branch"
  };
  // In the common setup "done" equals "main" and "ahead" is one commit further, so without
  // rearranging the first is merged and the second is not.
  const std::vector<Case> cases = {
      {"main", [](TestRepo&) {}, "done", true},
      {"main, unmerged", [](TestRepo&) {}, "ahead", false},
      {"master",
       [](TestRepo& r) {
         r.git({"branch", "-m", "main", "master"});
       },
       "done", true},
      {"neither",
       [](TestRepo& r) {
         r.git({"branch", "-m", "main", "trunk"});
       },
       "done", std::nullopt},
      {"origin HEAD",
       [](TestRepo& r) {
         // "main" still exists and lacks the commit of "ahead", so a true answer proves that
         // origin's HEAD takes precedence over it.
         r.git({"branch", "develop", "ahead"});
         r.git({"update-ref", "refs/remotes/origin/develop", "develop"});
         r.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/develop"});
       },
       "ahead", true},
      {"checked out elsewhere",
       [](TestRepo& r) {
         // Git lists a branch held by a linked worktree with "+ ", and the next case gets the "* "
         // marker; both must still match.
         ASSERT_TRUE(add_worktree(r.root(), "done", std::nullopt).ok());
       },
       "done", true},
      {"checked out here",
       [](TestRepo& r) {
         r.git({"checkout", "-q", "done"});
       },
       "done", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestRepo repo;
    repo.git({"branch", "done"});
    repo.git({"checkout", "-q", "-b", "ahead"});
    repo.commit_file("ahead.txt", "a\n", "ahead");
    repo.git({"checkout", "-q", "main"});
    c.arrange(repo);
    auto merged = is_branch_merged(repo.root(), c.branch);
    if (c.merged) {
      ASSERT_TRUE(merged.ok()) << merged.error();
      EXPECT_EQ(*merged, *c.merged);
    } else {
      ASSERT_FALSE(merged.ok());
      EXPECT_EQ(merged.error(), "Could not determine default branch");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, WorktreeMerge, testing::test_locales(), testing::locale_name);

}  // namespace
}  // namespace quillpane::worktree
