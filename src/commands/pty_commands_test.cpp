// The terminal commands' rules: the manager check, ownership, kill, rename and
// re-targeting of a session's output.
#include <gtest/gtest.h>

#include "pty/session_test_support.hpp"

namespace quillpane::commands {
namespace {

using namespace std::chrono_literals;
using pty::testing::SessionFixture;

class PtyCommands : public SessionFixture {};

TEST_F(PtyCommands, EveryTerminalCommandNeedsTheManager) {
  // Takes away the manager the fixture has set up, so the calls in the list meet an empty slot.
  pty::PTY_MANAGER.reset_for_tests();
  // Each entry has complete, valid arguments; otherwise the argument error would come first and
  // hide the missing manager. detect_shells is absent because it does not use the manager.
  const std::pair<const char*, nlohmann::json> calls[] = {
      {"pty_spawn", {{"sessionId", "s"}, {"cwd", "/"}, {"cols", 80}, {"rows", 24}}},
      {"pty_write", {{"sessionId", "s"}, {"data", "x"}}},
      {"pty_resize", {{"sessionId", "s"}, {"cols", 80}, {"rows", 24}}},
      {"pty_kill", {{"sessionId", "s"}}},
      {"pty_session_exists", {{"sessionId", "s"}}},
      {"pty_get_scrollback", {{"sessionId", "s"}}},
      {"pty_set_session_window", {{"sessionId", "s"}, {"windowLabel", "main"}}},
      {"pty_set_output_budget", {{"sessionId", "s"}, {"bytes", 65536}}},
      {"pty_get_session_window", {{"sessionId", "s"}}},
      {"pty_has_running_process", {{"sessionId", "s"}}},
      {"pty_get_cwd", {{"sessionId", "s"}}},
      {"pty_rename_session", {{"oldSessionId", "s"}, {"newSessionId", "t"}}},
      {"pty_get_all_foreground_processes", nlohmann::json::object()},
  };
  for (const auto& [command, args] : calls) {
    auto answer = call("main", command, args);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value, "PTY manager not initialized") << command;
  }
  // Arguments are read first.
  EXPECT_EQ(call("main", "pty_write", {{"data", "x"}}).value,
            "invalid args `sessionId` for command `pty_write`: command pty_write missing required key sessionId");
}

TEST_F(PtyCommands, OnlyTheOwningWindowMayWriteResizeOrReadBack) {
  ASSERT_TRUE(spawn("own").ok);
  const std::pair<const char*, nlohmann::json> calls[] = {
      {"pty_write", {{"sessionId", "own"}, {"data", "echo hi\n"}}},
      {"pty_resize", {{"sessionId", "own"}, {"cols", 90}, {"rows", 30}}},
      {"pty_get_scrollback", {{"sessionId", "own"}}},
  };
  // Each call is tried from the wrong window first and then from the owner, which shows that the
  // refusal left the session usable.
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(call("other", command, args).value, "Session own not owned by window other (owned by main)")
        << command;
    EXPECT_TRUE(call("main", command, args).ok) << command;
  }
  // Without a recorded owner any window may.
  ASSERT_TRUE(spawn("free", {{"windowLabel", nullptr}}).ok);
  for (const auto& [command, args] : calls) {
    auto free_args = args;
    free_args["sessionId"] = "free";
    EXPECT_TRUE(call("other", command, free_args).ok) << command;
  }
  EXPECT_EQ(call("main", "pty_get_session_window", {{"sessionId", "free"}}).value, "null");
}

TEST_F(PtyCommands, KillRules) {
  struct Case {
    const char* name;
    nlohmann::json spawn_label;          // owner recorded at spawn (null: none)
    nlohmann::json kill_label;           // caller given to pty_kill (null: none)
    bool ends;
  };
  const Case cases[] = {
      {"owner kills", "main", "main", true},
      {"another window is ignored", "main", "other", false},
      {"a label without recorded owner is ignored", nullptr, "main", false},
      {"no label always kills", "main", nullptr, true},
      {"no label, no owner", nullptr, nullptr, true},
  };
  // The cases share the id k, so each one must leave no session behind: the plain kill at the
  // loop's end clears up where the first kill was ignored, and its result is dropped because the
  // session may already be gone.
  for (const auto& c : cases) {
    ASSERT_TRUE(spawn("k", {{"windowLabel", c.spawn_label}}).ok) << c.name;
    nlohmann::json args = {{"sessionId", "k"}};
    // A null label is left out of the arguments, which makes the call one without a stated caller.
    if (!c.kill_label.is_null()) args["windowLabel"] = c.kill_label;
    auto answer = call("main", "pty_kill", args);
    EXPECT_TRUE(answer.ok) << c.name << ": " << answer.value;
    // An ignored kill still answers ok, so only exists tells whether the session ended.
    EXPECT_EQ(manager().exists("k"), !c.ends) << c.name;
    if (c.ends) {
      EXPECT_EQ(manager().get_session_window("k"), std::nullopt) << c.name;
    }
    (void)manager().kill("k", std::nullopt);
  }
  // After a kill: with a label it is ignored; without one the session is unknown.
  EXPECT_TRUE(call("main", "pty_kill", {{"sessionId", "k"}, {"windowLabel", "main"}}).ok);
  EXPECT_EQ(call("main", "pty_kill", {{"sessionId", "k"}}).value, "Session k not found");
}

// The processes whose working folder is `dir`.
std::vector<pid_t> processes_in(const std::filesystem::path& dir) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Process folders have names of digits only, such as 4312; others, such as self, are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", ec);
    // The link cannot be read when the process has just ended or may not be inspected by this
    // user, so an error only skips the entry.
    if (!ec && cwd == dir && !pty::testing::process_gone(std::stoi(name))) found.push_back(std::stoi(name));
  }
  return found;
}

TEST_F(PtyCommands, AKillCalledRightAfterASpawnEndsTheShell) {
  db::testing::TempDir race_dir;
  std::vector<std::future<shell::CallAnswer>> spawns, kills;
  // A hundred pairs are sent without waiting in between, so that kills can meet starts at
  // different stages.
  for (int i = 0; i < 100; ++i) {
    const std::string id = "race-" + std::to_string(i);
    spawns.push_back(shell.invoke("main", "pty_spawn",
                                  {{"sessionId", id}, {"cwd", race_dir.path().string()}, {"cols", 80},
                                   {"rows", 24}, {"windowLabel", "main"}, {"shell", "/bin/sh"}}));
    kills.push_back(shell.invoke("main", "pty_kill", {{"sessionId", id}, {"windowLabel", "main"}}));
  }
  for (std::size_t i = 0; i < kills.size(); ++i) {
    ASSERT_TRUE(shell.wait(spawns[i]));
    ASSERT_TRUE(shell.wait(kills[i]));
    auto spawned = spawns[i].get();
    // Both outcomes are right: the start finished before the kill, or it was cancelled and says
    // so. In either case the kill succeeds and no session is left.
    if (!spawned.ok) EXPECT_EQ(spawned.value, "Session race-" + std::to_string(i) + " was ended while it started");
    auto killed = kills[i].get();
    EXPECT_TRUE(killed.ok) << killed.value;
    EXPECT_FALSE(manager().exists("race-" + std::to_string(i)));
  }
  // A session missing from the manager does not prove that its shell is gone, so the processes are
  // looked for by the folder made for these shells. The limit is the reap grace plus 2 seconds.
  EXPECT_TRUE(pty::testing::wait_until([&] { return processes_in(race_dir.path()).empty(); },
                                       pty::kReapGrace + 2s))
      << processes_in(race_dir.path()).size() << " shells left";

  // A later spawn of an id whose start was cancelled is not cancelled with it.
  auto first = shell.invoke("main", "pty_spawn",
                            {{"sessionId", "again"}, {"cwd", "/"}, {"cols", 80}, {"rows", 24},
                             {"windowLabel", "main"}, {"shell", "/bin/sh"}});
  // The first start is not waited for, so this kill may reach it before it has finished.
  ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", "again"}, {"windowLabel", "main"}}).ok);
  ASSERT_TRUE(spawn("again").ok);
  // Waiting for the first start only now makes sure that its late end has not taken the new
  // session with it.
  ASSERT_TRUE(shell.wait(first));
  EXPECT_TRUE(manager().exists("again"));
}

TEST_F(PtyCommands, RenameMovesTheSessionItsOwnerAndItsEventNames) {
  ASSERT_TRUE(spawn("a").ok);
  ASSERT_TRUE(spawn("b", {{"windowLabel", "other"}}).ok);
  // Taken before the rename, since afterwards b stands for the shell that was a.
  auto b_pid = manager().shell_pid("b");
  ASSERT_TRUE(call("main", "pty_rename_session", {{"oldSessionId", "a"}, {"newSessionId", "b"}}).ok);
  EXPECT_FALSE(manager().exists("a"));
  EXPECT_TRUE(manager().exists("b"));
  EXPECT_EQ(manager().get_session_window("a"), std::nullopt);
  EXPECT_EQ(manager().get_session_window("b"), "main");
  // The session that had the new id ended.
  EXPECT_TRUE(pty::testing::wait_until([&] { return pty::testing::process_gone(*b_pid); }, 1s));

  // The terminal can also echo the typed line, which holds R$((1+1)); only the shell's own output
  // contains R2. The event name shows the new id and the owner that moved with it.
  ASSERT_TRUE(write("b", "echo R$((1+1))\n").ok);
  EXPECT_TRUE(wait_output("pty-output-b-main", "R2"));
  EXPECT_EQ(call("main", "pty_rename_session", {{"oldSessionId", "a"}, {"newSessionId", "c"}}).value,
            "Session a not found");
  // Renaming to itself must not end the session as the holder of the new id.
  EXPECT_TRUE(call("main", "pty_rename_session", {{"oldSessionId", "b"}, {"newSessionId", "b"}}).ok);
  EXPECT_TRUE(manager().exists("b"));
  EXPECT_EQ(manager().get_session_window("b"), "main");
}

TEST_F(PtyCommands, OutputFollowsTheSessionWindow) {
  ASSERT_TRUE(spawn("s", {{"windowLabel", nullptr}}).ok);
  ASSERT_TRUE(write("s", "echo ALL$((1+1))\n").ok);
  // Without an owner the event name has only the id, and the event has no target window.
  ASSERT_TRUE(wait_output("pty-output-s", "ALL2"));
  for (const auto& e : shell.events())
    if (e.event == "pty-output-s") {
      EXPECT_FALSE(e.target);
    }

  ASSERT_TRUE(call("main", "pty_set_session_window", {{"sessionId", "s"}, {"windowLabel", "w2"}}).ok);
  EXPECT_EQ(call("main", "pty_get_session_window", {{"sessionId", "s"}}).json(), "w2");
  // Sent from w2, since main no longer owns the session and would be refused.
  ASSERT_TRUE(write("s", "echo MOVED$((1+1))\n", "w2").ok);
  // The window is now part of the event name and also its target: pty-output-s becomes
  // pty-output-s-w2.
  ASSERT_TRUE(wait_output("pty-output-s-w2", "MOVED2"));
  for (const auto& e : shell.events())
    if (e.event == "pty-output-s-w2") {
      EXPECT_EQ(e.target, "w2");
    }

  // An id without a session only gets its owner recorded.
  EXPECT_TRUE(call("main", "pty_set_session_window", {{"sessionId", "later"}, {"windowLabel", "w3"}}).ok);
  EXPECT_EQ(manager().get_sessions_for_window("w3"), std::vector<std::string>{"later"});
  EXPECT_FALSE(manager().exists("later"));
}

TEST_F(PtyCommands, QueriesOfMissingSessions) {
  EXPECT_EQ(call("main", "pty_get_all_foreground_processes").value, "{}");
  // Only the existence query treats an unknown id as an ordinary answer; the calls below it report
  // an error.
  EXPECT_EQ(call("main", "pty_session_exists", {{"sessionId", "m"}}).value, "false");
  EXPECT_EQ(call("main", "pty_get_scrollback", {{"sessionId", "m"}}).value, "Session m not found");
  EXPECT_EQ(call("main", "pty_has_running_process", {{"sessionId", "m"}}).value, "Session m not found");
  EXPECT_EQ(call("main", "pty_write", {{"sessionId", "m"}, {"data", "x"}}).value, "Session m not found");
}

TEST_F(PtyCommands, DetectShellsAnswersShellInfoRecords) {
  auto answer = call("main", "detect_shells");
  ASSERT_TRUE(answer.ok);
  auto shells = answer.json();
  ASSERT_TRUE(shells.is_array());
  ASSERT_FALSE(shells.empty());
  // rfind from position 0 can match only at the start, so this checks that bash comes first and
  // that its keys are in the order id, name, path.
  EXPECT_EQ(answer.value.rfind("[{\"id\":\"bash\",\"name\":\"Bash\",\"path\":\"", 0), 0u) << answer.value;
}

}  // namespace
}  // namespace quillpane::commands
