#include "worktree/watcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "shell/memory/memory_shell.hpp"
#include "worktree/git_worktrees.hpp"
#include "worktree/test_repo.hpp"

namespace quillpane::worktree {
namespace {

using namespace std::chrono_literals;
using testing::TestRepo;
namespace fs = std::filesystem;

class WorktreeWatcher : public ::testing::Test {
 protected:
  // Root texts of the "worktrees-changed" notices so far.
  std::vector<std::string> notices() const {
    std::vector<std::string> roots;
    for (const auto& e : shell_.events()) {
      EXPECT_FALSE(e.target.has_value());
      if (e.event == kWorktreesChangedEvent) roots.push_back(e.payload.at("rootPath").get<std::string>());
    }
    return roots;
  }
  std::vector<std::chrono::steady_clock::time_point> notice_times() const {
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const auto& e : shell_.events()) {
      if (e.event == kWorktreesChangedEvent) times.push_back(e.at);
    }
    return times;
  }
  // Waits for a notice beyond the first `seen`, then past the interval so that
  // a closing notice (a change split over several inotify reads) is counted
  // too; returns the count.
  std::size_t announced(std::size_t seen) const {
    notices_after(seen + 1, kNoticeInterval + 200ms);
    return notices().size();
  }
  // Waits until `count` notices have arrived, then a little longer so that
  // surplus ones would show.
  std::vector<std::string> notices_after(std::size_t count, std::chrono::milliseconds settle = 150ms) const {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (notices().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(settle);
    return notices();
  }
  void touch(const std::string& path) { testing::write_file(path, "x"); }

  testing::ScopedEnv global_{"GIT_CONFIG_GLOBAL", "/dev/null"};
  testing::ScopedEnv system_{"GIT_CONFIG_NOSYSTEM", "1"};
  testing::TempFolder data_;
  shell::MemoryShell shell_{data_.path()};
  Watchers watchers_;  // declared last: stopped before the shell goes
};

TEST_F(WorktreeWatcher, AnnouncesTheFirstChangeAndClosesABurstOnce) {
  TestRepo repo;
  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());
  EXPECT_TRUE(notices_after(0).empty());

  touch(repo.root() + "/.git/one");
  const auto first = announced(0);
  ASSERT_GT(first, 0u);
  EXPECT_EQ(notices().front(), repo.root());

  // A burst is announced at once and closed by a notice after its last change,
  // never more often than once per interval. Counts depend on how the machine
  // schedules the watcher thread, so the spacing and the closing notice are
  // what is checked.
  std::this_thread::sleep_for(kNoticeInterval + 300ms);
  for (int i = 0; i < 10; ++i) {
    touch(repo.root() + "/.git/burst" + std::to_string(i));
    std::this_thread::sleep_for(15ms);
  }
  const auto burst_end = std::chrono::steady_clock::now();
  notices_after(first + 2, kNoticeInterval + 300ms);
  const auto times = notice_times();
  ASSERT_GT(times.size(), first);
  EXPECT_GE(times.back(), burst_end) << "no notice after the burst's last change";
  for (std::size_t i = 1; i < times.size(); ++i) {
    // The timer runs from the moment before the previous notice was recorded.
    EXPECT_GE(times[i] - times[i - 1], kNoticeInterval - 50ms) << "notices " << i - 1 << " and " << i;
  }

  std::this_thread::sleep_for(kNoticeInterval);
  const auto removed_at = std::chrono::steady_clock::now();
  fs::remove(repo.root() + "/.git/one");
  notices_after(times.size() + 1);
  EXPECT_GE(notice_times().back(), removed_at) << "a change after a quiet spell was not announced";
}

TEST_F(WorktreeWatcher, TwoTextsForOneFolderAreTwoWatches) {
  TestRepo repo;
  const auto slashed = repo.root() + "/";
  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());
  ASSERT_TRUE(watchers_.start(slashed, shell_).ok());
  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());  // already watched: unchanged

  touch(repo.root() + "/.git/change");
  announced(1);
  auto roots = notices();
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  EXPECT_EQ(roots, (std::vector<std::string>{repo.root(), slashed}));

  // Stopping one text leaves the other's watch of the same folders working.
  watchers_.stop(slashed);
  shell_.clear_events();
  touch(repo.root() + "/.git/again");
  ASSERT_GT(announced(0), 0u);
  for (const auto& root : notices()) EXPECT_EQ(root, repo.root());
}

TEST_F(WorktreeWatcher, FolderWithoutGitFailsAndIsNotRemembered) {
  testing::TempFolder plain;
  auto started = watchers_.start(plain.path(), shell_);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "Failed to start watching: No such file or directory");
  EXPECT_FALSE(watchers_.is_watching(plain.path()));

  testing::git_in(plain.path(), {"init", "-q"});
  ASSERT_TRUE(watchers_.start(plain.path(), shell_).ok());
  EXPECT_TRUE(watchers_.is_watching(plain.path()));
}

TEST_F(WorktreeWatcher, UnwatchSilencesAndAFreshWatchAnnounces) {
  TestRepo repo;
  watchers_.stop(repo.root());  // not watched: nothing happens
  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());
  touch(repo.root() + "/.git/one");
  const auto seen = announced(0);
  ASSERT_GT(seen, 0u);

  watchers_.stop(repo.root());
  EXPECT_FALSE(watchers_.is_watching(repo.root()));
  touch(repo.root() + "/.git/two");
  EXPECT_EQ(notices_after(seen + 1, 300ms).size(), seen);

  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());
  touch(repo.root() + "/.git/three");
  EXPECT_GT(notices_after(seen + 1).size(), seen);
}

TEST_F(WorktreeWatcher, FollowsFoldersCreatedAfterTheStart) {
  TestRepo repo;
  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());
  fs::create_directories(repo.root() + "/.git/new/deeper");
  const auto seen = announced(0);
  ASSERT_GT(seen, 0u);

  touch(repo.root() + "/.git/new/deeper/file");
  EXPECT_GT(announced(seen), seen);
}

TEST_F(WorktreeWatcher, WithLinkedWorktreesOnlyTheirMetadataIsWatched) {
  TestRepo repo;
  auto linked = add_worktree(repo.root(), "linked", std::nullopt);
  ASSERT_TRUE(linked.ok()) << linked.error();
  ASSERT_TRUE(watchers_.start(repo.root(), shell_).ok());

  touch(repo.root() + "/.git/outside");
  EXPECT_TRUE(notices_after(0, 300ms).empty());

  // Removing the last linked worktree removes ".git/worktrees" itself; the
  // watch moves to ".git" so that the next one is still seen.
  ASSERT_TRUE(remove_worktree(repo.root(), linked->path).ok());
  ASSERT_FALSE(fs::exists(repo.root() + "/.git/worktrees"));
  const auto seen = announced(0);
  ASSERT_GT(seen, 0u);

  ASSERT_TRUE(add_worktree(repo.root(), "next", std::nullopt).ok());
  EXPECT_GT(announced(seen), seen);
  EXPECT_GT(watchers_.watched_folder_count(repo.root()), 1u);
}

}  // namespace
}  // namespace quillpane::worktree
