/*
 * Runs the git, record and watch commands through an in-memory shell, against real test
 * repositories and a newly opened database, and checks the answers the front end would get. The
 * fixture installs the command table and opens the database before each test, and stops the
 * watchers after it. Its helpers serve three needs: the raw answer, the parsed value of a success
 * and the text of a failure.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "commands/command_table.hpp"
#include "db/database.hpp"
#include "db/test_support.hpp"
#include "lib/context/context.hpp"
#include "lib/startup.hpp"
#include "shell/memory/memory_shell.hpp"
#include "worktree/test_repo.hpp"
#include "worktree/watcher.hpp"

namespace quillpane::commands {
namespace {

using nlohmann::json;
using worktree::testing::TestRepo;

class GitCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.ok()) << context_.error();
    startup::install_handlers(app_, commands::table());
    // The database slot is shared by the whole process, so it is cleared before this test's own
    // connection is set.
    db::DATABASE.reset_for_tests();
    auto connection = db::open_database(data_.path());
    ASSERT_TRUE(connection.ok()) << connection.error();
    db::DATABASE.set(std::make_unique<db::Database>(std::move(*connection)));
  }
  void TearDown() override {
    // Watchers are process-wide too and send through the shell, so they stop before the fixture's
    // members are destroyed.
    worktree::WATCHERS.stop_all();
    db::DATABASE.reset_for_tests();
  }

  shell::CallAnswer call(const std::string& command, json args) {
    auto future = shell_.invoke("main", command, std::move(args));
    EXPECT_TRUE(shell_.wait(future)) << command;
    return future.get();
  }
  json ok(const std::string& command, json args) {
    auto answer = call(command, std::move(args));
    EXPECT_TRUE(answer.ok) << command << ": " << answer.value;
    return answer.ok ? answer.json() : json();
  }
  std::string failure(const std::string& command, json args) {
    auto answer = call(command, std::move(args));
    EXPECT_FALSE(answer.ok) << command;
    return answer.value;
  }

  // These two keep the git settings of the user and the machine out of the tests, so that a local
  // configuration cannot change the results.
  worktree::testing::ScopedEnv global_{"GIT_CONFIG_GLOBAL", "/dev/null"};
  worktree::testing::ScopedEnv system_{"GIT_CONFIG_NOSYSTEM", "1"};
  // The declaration order counts: the shell is built from the data folder, and the app from the
  // shell and the context.
  db::testing::TempDir data_;
  shell::MemoryShell shell_{data_.path()};
  Result<context::Context> context_ = context::build();
  App app_{shell_, *context_};
};

TEST_F(GitCommands, WorktreeAndBranchCommandsAnswerTheirRecords) {
  TestRepo repo;
  const auto answer = call("git_worktree_add", {{"rootPath", repo.root()}, {"branchName", "feat/a"},
                                                {"startPoint", nullptr}});
  ASSERT_TRUE(answer.ok) << answer.value;
  // The slash of the branch name becomes a dash in the folder name: feat/a lies in feat-a.
  const auto path = repo.worktrees_folder() + "/feat-a";
  // Compares the raw text because parsed json would hide the order of the keys.
  EXPECT_EQ(answer.value, R"({"branchName":"feat/a","path":")" + path + R"(","head":")" + repo.head() +
                              R"(","isBare":false,"isDetached":false,"isRebasing":false})");
  const auto added = answer.json();
  EXPECT_EQ(ok("git_worktree_list", {{"rootPath", repo.root()}}), json::array({added}));
  EXPECT_EQ(ok("git_current_branch", {{"path", path}}), "feat/a");
  EXPECT_EQ(ok("git_list_branches", {{"rootPath", repo.root()}}), json({"feat/a", "main"}));
  EXPECT_EQ(ok("git_worktree_status", {{"worktreePath", path}}), json::array());
  EXPECT_EQ(ok("git_worktree_rename", {{"worktreePath", path}, {"newBranchName", "feat/b"}}), nullptr);
  // The branch has no commits of its own, so its head is still contained in main.
  EXPECT_EQ(ok("git_is_branch_merged", {{"rootPath", repo.root()}, {"branchName", "feat/b"}}), true);
  EXPECT_EQ(ok("git_worktree_merge", {{"rootPath", repo.root()}, {"sourceBranch", "main"}, {"targetBranch", "main"}}),
            json::parse(R"({"success":false,"message":"Source and target branch are the same.",)"
                        R"("hasConflicts":false,"conflictFiles":[]})"));
  EXPECT_EQ(ok("git_worktree_remove", {{"rootPath", repo.root()}, {"worktreePath", path}}), nullptr);
  EXPECT_EQ(ok("git_branch_delete", {{"rootPath", repo.root()}, {"branchName", "feat/b"}}), nullptr);
  EXPECT_EQ(failure("git_worktree_add", {{"rootPath", repo.root()}, {"branchName", " / "}}),
            "Branch name cannot be empty");
}

TEST_F(GitCommands, ArgumentsAreReadInOrderByKeyAndKind) {
  EXPECT_EQ(failure("git_worktree_list", json::object()),
            "invalid args `rootPath` for command `git_worktree_list`: command git_worktree_list missing "
            "required key rootPath");
  // branchName is wrong as well, but rootPath is read first and is the one reported.
  EXPECT_EQ(failure("git_worktree_add", {{"branchName", 1}}),
            "invalid args `rootPath` for command `git_worktree_add`: command git_worktree_add missing required "
            "key rootPath");
  EXPECT_EQ(failure("git_worktree_add", {{"rootPath", "/x"}, {"branchName", "b"}, {"startPoint", 3}}),
            "invalid args `startPoint` for command `git_worktree_add`: invalid type: integer `3`, expected a "
            "string");
  EXPECT_EQ(failure("save_worktree", {{"config", {{"id", "w"}}}}),
            "invalid args `config` for command `save_worktree`: missing field `projectId`");
  EXPECT_EQ(failure("save_worktrees_order", {{"worktrees", "x"}}),
            "invalid args `worktrees` for command `save_worktrees_order`: invalid type: string \"x\", expected a "
            "sequence");
}

TEST_F(GitCommands, RecordCommandsRoundTrip) {
  // Worktree rows refer to a project by foreign key, so project p has to exist before the saves.
  db::with_connection([](db::Connection& c) {
    db::testing::exec_or_throw(
        c, "INSERT INTO projects (id, name, root_path, created_at, updated_at) VALUES ('p', 'n', '/r', 't', 't')");
  });
  const json a = {{"id", "a"},     {"projectId", "p"}, {"branchName", "x"},      {"path", "/a"},
                  {"layout", {{"root", {{"id", "pane"}}}}}, {"starred", true}, {"sortOrder", 5},
                  {"createdAt", "1"}, {"updatedAt", "2"}};
  // b leaves out three optional fields to show what is read back for them, such as a null layout
  // and a false starred.
  json b = a;
  b["id"] = "b";
  b.erase("layout");
  b.erase("starred");
  b.erase("sortOrder");
  EXPECT_EQ(ok("save_worktree", {{"config", a}}), nullptr);
  EXPECT_EQ(ok("save_worktree", {{"config", b}}), nullptr);
  EXPECT_EQ(ok("get_worktree", {{"id", "a"}}), a);
  // The first 40 characters end right after the opening quote of branchName's value. Parsed json
  // sorts its keys, so only the text shows that id comes first.
  EXPECT_EQ(call("get_worktree", {{"id", "a"}}).value.substr(0, 40), R"({"id":"a","projectId":"p","branchName":")");
  EXPECT_EQ(ok("get_worktree", {{"id", "zzz"}}), nullptr);
  // Sent as b, a: b is then listed first, and a gets position 1 in place of its saved sortOrder of
  // 5.
  EXPECT_EQ(ok("save_worktrees_order", {{"worktrees", {b, a}}}), nullptr);
  const auto listed = ok("list_worktrees", {{"projectId", "p"}});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], "b");
  EXPECT_EQ(listed[0]["layout"], nullptr);
  EXPECT_EQ(listed[0]["starred"], false);
  EXPECT_EQ(listed[1]["sortOrder"], 1);
  EXPECT_EQ(ok("delete_worktree", {{"id", "a"}}), nullptr);
  EXPECT_EQ(ok("list_worktrees", {{"projectId", "p"}}).size(), 1u);
  b["projectId"] = "missing";
  EXPECT_EQ(failure("save_worktree", {{"config", b}}), "Failed to save worktree: FOREIGN KEY constraint failed");
}

TEST_F(GitCommands, WatchSendsWorktreesChangedToAllWindows) {
  TestRepo repo;
  EXPECT_EQ(ok("watch_worktrees", {{"rootPath", repo.root()}}), nullptr);
  // Watching a root twice is accepted, and the change below is still expected to give a single
  // event.
  EXPECT_EQ(ok("watch_worktrees", {{"rootPath", repo.root()}}), nullptr);
  worktree::testing::write_file(repo.root() + "/.git/touched", "x");
  // The event arrives some time after the write, so the test polls every 5 ms for up to 3 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::vector<shell::EmittedEvent> events;
  while (events.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    events = shell_.events();
  }
  ASSERT_EQ(events.size(), 1u);
  // No target means that the event goes to all windows.
  EXPECT_FALSE(events[0].target.has_value());
  EXPECT_EQ(events[0].event, "worktrees-changed");
  EXPECT_EQ(events[0].payload, json({{"rootPath", repo.root()}}));

  EXPECT_EQ(ok("unwatch_worktrees", {{"rootPath", repo.root()}}), nullptr);
  EXPECT_EQ(ok("unwatch_worktrees", {{"rootPath", "/never/watched"}}), nullptr);
  EXPECT_FALSE(worktree::WATCHERS.is_watching(repo.root()));
  // The data folder exists but holds no repository, so a watch cannot start.
  EXPECT_EQ(failure("watch_worktrees", {{"rootPath", data_.path().string()}}),
            "Failed to start watching: No such file or directory");
}

}  // namespace
}  // namespace quillpane::commands
