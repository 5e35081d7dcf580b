// Real terminals end to end: login shells on pseudo-terminals, driven through
// the terminal commands of the in-memory shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "pty/process_info.hpp"
#include "pty/shell_resolution.hpp"
#include "pty/session_test_support.hpp"

namespace quillpane::pty {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::SessionFixture;

class Session : public SessionFixture {};

bool is_foreground_change(const shell::EmittedEvent& e, const std::string& id, const nlohmann::json& name) {
  return e.event == "pty-foreground-changed" && e.payload == nlohmann::json{{"processName", name}, {"sessionId", id}};
}

TEST_F(Session, EnvironmentAndLoginShell) {
  ScopedEnv own("QUILLPANE_TEST_SECRET", "leak");
  ScopedEnv inspector("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:9222");
  ScopedEnv term("TERM", "dumb");
  ScopedEnv colorterm("COLORTERM", "no");
  ScopedEnv raw("QP_RAW", "a\xff" "b c");
  ASSERT_TRUE(spawn("env", {{"shell", "bash"}}).ok);
  ASSERT_TRUE(write("env",
                    "printf 'E:%s|%s|%s|%s|%s:E\\n' \"$TERM\" \"$COLORTERM\" \"$SHELL\" "
                    "\"${QUILLPANE_TEST_SECRET-unset}\" \"${WEBKIT_INSPECTOR_SERVER-unset}\"; "
                    "printf %s \"$QP_RAW\" | od -An -tx1; shopt -q login_shell && echo LOGIN$((40+2))\n")
                  .ok);
  ASSERT_TRUE(wait_output("pty-output-env-main", "LOGIN42")) << output("pty-output-env-main");
  const std::string text = output("pty-output-env-main");
  auto bash = resolve_shell("bash");  // SHELL is the path `which` found for the bare name
  ASSERT_TRUE(bash);
  EXPECT_NE(text.find("E:xterm-256color|truecolor|" + *bash + "|unset|unset:E"), std::string::npos) << text;
  EXPECT_NE(text.find(" 61 ff 62 20 63"), std::string::npos) << text;
}

TEST_F(Session, StartsInTheFolderOrElseAtHome) {
  db::testing::TempDir work;
  ASSERT_TRUE(spawn("in", {{"cwd", work.path().string()}}).ok);
  ASSERT_TRUE(spawn("home", {{"cwd", "/no/such/folder"}}).ok);
  auto cwd = [&](const std::string& id) { return call("main", "pty_get_cwd", {{"sessionId", id}}); };
  EXPECT_EQ(cwd("in").json(), work.path().string());
  EXPECT_EQ(cwd("home").json(), home.path().string());
  EXPECT_EQ(cwd("none").value, "Session none not found");
}

TEST_F(Session, SpawnFailures) {
  struct Case {
    nlohmann::json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"shell", "/no/such/shell"}}, "Shell does not exist: /no/such/shell"},
      {{{"shell", "no-such-shell-qp"}}, "Could not find shell: no-such-shell-qp"},
      {{{"shell", "/"}}, "Failed to spawn command: Permission denied"},  // exists, cannot run
  };
  for (const auto& c : cases) {
    auto answer = spawn("bad", c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, c.error);
    EXPECT_FALSE(manager().exists("bad"));
  }
  {
    ScopedEnv shell_var("SHELL", "");
    EXPECT_EQ(spawn("bad", {{"shell", nullptr}}).value, "Could not find shell: ");
  }
  // The owner recorded before the failed start stays.
  EXPECT_EQ(write("bad", "x", "other").value, "Session bad not owned by window other (owned by main)");
  EXPECT_EQ(write("bad", "x").value, "Session bad not found");
}

TEST_F(Session, CharacterSplitAcrossReadsArrivesWholeAndInvalidBytesAreReplaced) {
  ASSERT_TRUE(spawn("u").ok);
  ASSERT_TRUE(write("u", "printf '\\342\\202'; sleep 0.3; printf '\\254!\\n'; printf 'A\\377B\\340\\200C\\n'\n").ok);
  ASSERT_TRUE(wait_output("pty-output-u-main", "A\uFFFDB\uFFFD\uFFFDC")) << output("pty-output-u-main");
  // Only the three invalid subparts were replaced; the split euro sign arrived whole.
  const std::string text = output("pty-output-u-main");
  std::size_t replacements = 0;
  for (auto at = text.find("\uFFFD"); at != std::string::npos; at = text.find("\uFFFD", at + 1)) ++replacements;
  EXPECT_EQ(replacements, 3u) << text;
  EXPECT_NE(text.find("\u20AC!"), std::string::npos) << text;
}

TEST_F(Session, ScrollbackKeepsExactlyTheLast102400Bytes) {
  ASSERT_TRUE(spawn("big").ok);
  ASSERT_TRUE(write("big", "head -c 150000 /dev/zero | tr '\\0' x; echo; echo DONE$((6*7))\n").ok);
  ASSERT_TRUE(wait_output("pty-output-big-main", "DONE42"));
  // Once the prompt is out, the scrollback is the last 102,400 bytes sent (ASCII: bytes = characters).
  std::string text, all;
  EXPECT_TRUE(testing::wait_until(
      [&] {
        auto scrollback = call("main", "pty_get_scrollback", {{"sessionId", "big"}});
        if (!scrollback.ok) return false;
        text = scrollback.json().get<std::string>();
        all = output("pty-output-big-main");
        return all.size() >= MAX_SCROLLBACK_BYTES && text == all.substr(all.size() - MAX_SCROLLBACK_BYTES);
      },
      [&] { shell.run_pending(); }));
  EXPECT_GT(all.size(), 150000u);
  EXPECT_EQ(text.size(), MAX_SCROLLBACK_BYTES);
}

TEST_F(Session, ExitCodes) {
  const std::pair<std::string, uint32_t> cases[] = {{"exit 3\n", 3}, {"kill -9 $$\n", 1}};
  for (const auto& [command, code] : cases) {
    shell.clear_events();
    ASSERT_TRUE(spawn("x").ok);
    ASSERT_TRUE(write("x", command).ok);
    auto exit = wait_event([](const auto& e) { return e.event == "pty-exit-x"; });
    ASSERT_TRUE(exit) << command;
    auto events = shell.events();
    EXPECT_EQ(events[*exit].payload, code) << command;
    EXPECT_FALSE(events[*exit].target);
    // Followed by the null foreground change; the session stays until killed.
    ASSERT_TRUE(wait_event([](const auto& e) { return is_foreground_change(e, "x", nullptr); }, 2s, *exit + 1));
    EXPECT_EQ(call("main", "pty_session_exists", {{"sessionId", "x"}}).json(), true);
    EXPECT_TRUE(write("x", "still queued\n").ok);
  }
}

TEST_F(Session, ForegroundProcessComesAndGoes) {
  ASSERT_TRUE(spawn_ready("fg"));
  EXPECT_TRUE(testing::wait_until(
      [&] {
        return call("main", "pty_get_all_foreground_processes").json() == nlohmann::json({{"fg", nullptr}}) &&
               call("main", "pty_has_running_process", {{"sessionId", "fg"}}).json() == false;
      },
      [&] { shell.run_pending(); }, 2s));
  ASSERT_TRUE(write("fg", "sleep 30\n").ok);
  auto up = wait_event([](const auto& e) { return is_foreground_change(e, "fg", "sleep"); });
  ASSERT_TRUE(up);
  EXPECT_EQ(call("main", "pty_get_all_foreground_processes").json(), nlohmann::json({{"fg", "sleep"}}));
  EXPECT_EQ(call("main", "pty_has_running_process", {{"sessionId", "fg"}}).json(), true);
  ASSERT_TRUE(write("fg", "\x03").ok);  // interrupt
  ASSERT_TRUE(wait_event([](const auto& e) { return is_foreground_change(e, "fg", nullptr); }, 3s, *up + 1));
  EXPECT_EQ(call("main", "pty_get_all_foreground_processes").json(), nlohmann::json({{"fg", nullptr}}));
  // Output since the last pass was announced.
  EXPECT_TRUE(wait_event([](const auto& e) {
    return e.event == "pty-output-activity" && e.payload == nlohmann::json{{"sessionId", "fg"}};
  }));
}

// A session quiet for a while is looked at seldom; what the user starts in it
// is still seen at once, since it comes with output (the typed command's echo).
TEST_F(Session, AQuietSessionStillSeesANewProgramAtOnce) {
  ASSERT_TRUE(spawn_ready("q"));
  std::size_t from = 0;
  for (int round = 0; round < 2; ++round) {
    std::this_thread::sleep_for(WATCH_QUIET_AFTER + 2 * WATCH_INTERVAL);
    const auto typed_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(write("q", "sleep 30\n").ok);
    auto up = wait_event([](const auto& e) { return is_foreground_change(e, "q", "sleep"); }, 2s, from);
    ASSERT_TRUE(up) << round;
    EXPECT_LT(std::chrono::steady_clock::now() - typed_at, std::chrono::milliseconds(WATCH_QUIET_INTERVAL) / 4) << round;
    ASSERT_TRUE(write("q", "\x03").ok);
    auto down = wait_event([](const auto& e) { return is_foreground_change(e, "q", nullptr); }, 3s, *up + 1);
    ASSERT_TRUE(down) << round;
    from = *down + 1;
  }
}

TEST_F(Session, KillEndsTheShellAndItsProgramsWithinASecond) {
  ASSERT_TRUE(spawn("k").ok);
  auto shell_pid = manager().shell_pid("k");
  ASSERT_TRUE(shell_pid);
  ASSERT_TRUE(write("k", "sleep 1000\n").ok);
  ASSERT_TRUE(wait_event([](const auto& e) { return is_foreground_change(e, "k", "sleep"); }));
  auto children = child_pids(*shell_pid);
  ASSERT_EQ(children.size(), 1u);

  const auto killed_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", "k"}}).ok);
  EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(children[0]) && testing::process_gone(*shell_pid); },
                                  1s));
  EXPECT_LT(std::chrono::steady_clock::now() - killed_at, 1s);
  // No event of the ended session follows the kill.
  const auto count = shell.events().size();
  std::this_thread::sleep_for(400ms);
  shell.run_pending();
  EXPECT_EQ(shell.events().size(), count);
}

// Programs that ignore the hang-up, started in the ways a user would; each
// prints its pid. Whatever way the session ends, they end with it.
TEST_F(Session, NothingOfAnEndedSessionOutlivesIt) {
  const std::string ignoring = "sh -c 'trap \"\" HUP; echo PID=$$.; exec sleep 1000'";
  struct Case {
    const char* name;
    std::string input;
    bool shell_exits_first = false;
    bool application_exit = false;
  };
  const Case cases[] = {
      {"in the foreground", ignoring + "\n"},
      {"in the background", ignoring + " &\n"},
      {"under a shell that ignores it too", "trap '' HUP; " + ignoring + "\n"},
      {"left behind by a shell that exited", ignoring + " & sleep 0.3; exit\n", true},
      {"at application exit", ignoring + "\n", false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "hup-" + std::to_string(n++);
    ASSERT_TRUE(spawn(id).ok) << c.name;
    auto shell_pid = manager().shell_pid(id);
    ASSERT_TRUE(shell_pid) << c.name;
    ASSERT_TRUE(write(id, c.input).ok) << c.name;
    ASSERT_TRUE(wait_output("pty-output-" + id + "-main", ".\r\n")) << c.name;
    std::smatch match;
    const std::string text = output("pty-output-" + id + "-main");
    ASSERT_TRUE(std::regex_search(text, match, std::regex("PID=([0-9]+)\\."))) << c.name << ": " << text;
    const pid_t program = std::stoi(match[1]);
    if (c.shell_exits_first)
      ASSERT_TRUE(wait_event([&](const auto& e) { return e.event == "pty-exit-" + id; })) << c.name;
    ASSERT_FALSE(testing::process_gone(program)) << c.name;

    if (c.application_exit) {
      manager().end_all();  // returns once the session's processes are gone
      EXPECT_TRUE(testing::process_gone(program)) << c.name;
    } else {
      ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", id}}).ok) << c.name;
      EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(program); }, kReapGrace + 1s)) << c.name;
    }
    EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(*shell_pid); }, 1s)) << c.name;
  }
}

// A shell started before its page asks: the page takes it up as a session
// that exists (its prompt waits in the scrollback); else it is ended.
TEST_F(Session, AShellStartedEarlyIsTakenUpOrEnded) {
  auto prestart = [&](const std::string& id) {
    EXPECT_TRUE(manager().prestart(id, home.path().string(), 80, 24, shell, "main", std::string("/bin/sh")));
    auto pid = manager().shell_pid(id);
    EXPECT_TRUE(pid) << id;
    return pid.value_or(0);
  };
  const pid_t taken = prestart("taken");
  const pid_t left = prestart("left");
  const pid_t replaced = prestart("replaced");

  EXPECT_TRUE(call("main", "pty_session_exists", {{"sessionId", "taken"}}).json());
  ASSERT_TRUE(call("main", "pty_set_session_window", {{"sessionId", "taken"}, {"windowLabel", "main"}}).ok);
  ASSERT_TRUE(spawn("replaced").ok);
  manager().end_if_unclaimed("taken");
  manager().end_if_unclaimed("left");
  manager().end_if_unclaimed("replaced");

  EXPECT_EQ(manager().shell_pid("taken"), taken);
  // The prompt ("$ ", or "# " for root) printed before anyone listened.
  EXPECT_TRUE(testing::wait_until([&] {
    return call("main", "pty_get_scrollback", {{"sessionId", "taken"}}).json().get<std::string>().ends_with("$ ") ||
           call("main", "pty_get_scrollback", {{"sessionId", "taken"}}).json().get<std::string>().ends_with("# ");
  }));
  EXPECT_FALSE(manager().exists("left"));
  EXPECT_NE(manager().shell_pid("replaced"), replaced);
  for (pid_t ended : {left, replaced})
    EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(ended); }, kReapGrace + 1s)) << ended;
}

TEST_F(Session, QueuedWritesArriveInOrder) {
  ASSERT_TRUE(spawn("w").ok);
  const auto file = home.path() / "lines.txt";
  ASSERT_TRUE(write("w", "stty -echo; cat > '" + file.string() + "'\n").ok);
  ASSERT_TRUE(wait_event([](const auto& e) { return is_foreground_change(e, "w", "cat"); }));
  std::vector<std::future<shell::CallAnswer>> answers;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    std::string line = "line-" + std::to_string(i) + "\n";
    expected += line;
    answers.push_back(shell.invoke("main", "pty_write", {{"sessionId", "w"}, {"data", line}}));
  }
  answers.push_back(shell.invoke("main", "pty_write", {{"sessionId", "w"}, {"data", "\x04"}}));
  for (auto& answer : answers) {
    ASSERT_TRUE(shell.wait(answer));
    EXPECT_TRUE(answer.get().ok);
  }
  ASSERT_TRUE(wait_event([](const auto& e) { return is_foreground_change(e, "w", nullptr); }));
  std::ifstream in(file);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), expected);
}

TEST_F(Session, ResizeIsQueuedBehindEarlierWrites) {
  ASSERT_TRUE(spawn("r").ok);
  auto resized = shell.invoke("main", "pty_resize", {{"sessionId", "r"}, {"cols", 101}, {"rows", 33}});
  ASSERT_TRUE(shell.wait(resized));
  EXPECT_TRUE(resized.get().ok);
  ASSERT_TRUE(write("r", "stty size\n").ok);
  EXPECT_TRUE(wait_output("pty-output-r-main", "33 101"));
  EXPECT_EQ(call("main", "pty_resize", {{"sessionId", "r"}, {"cols", 70000}, {"rows", 1}}).value.rfind(
                "invalid args `cols` for command `pty_resize`: ", 0),
            0u);
  EXPECT_EQ(call("main", "pty_resize", {{"sessionId", "nope"}, {"cols", 1}, {"rows", 1}}).value,
            "Session nope not found");
}

TEST_F(Session, AProgramThatDoesNotReadStallsOnlyItsOwnTerminal) {
  ASSERT_TRUE(spawn("stuck").ok);
  ASSERT_TRUE(write("stuck", "stty raw -echo; sleep 1000\n").ok);
  ASSERT_TRUE(wait_event([](const auto& e) { return is_foreground_change(e, "stuck", "sleep"); }));
  // Far more than the terminal buffers: this write cannot finish.
  auto pending = shell.invoke("main", "pty_write", {{"sessionId", "stuck"}, {"data", std::string(4 << 20, 'z')}});
  auto queued_after = shell.invoke("main", "pty_write", {{"sessionId", "stuck"}, {"data", "more"}});
  ASSERT_EQ(pending.wait_for(200ms), std::future_status::timeout);

  // Other sessions and the runtime go on.
  ASSERT_TRUE(spawn("free").ok);
  ASSERT_TRUE(write("free", "echo FREE$((2+3))\n").ok);
  EXPECT_TRUE(wait_output("pty-output-free-main", "FREE5"));
  EXPECT_EQ(call("main", "pty_session_exists", {{"sessionId", "stuck"}}).json(), true);

  // Ending the session answers what could not be written and ends its programs.
  auto shell_pid = manager().shell_pid("stuck");
  ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", "stuck"}, {"windowLabel", "main"}}).ok);
  ASSERT_TRUE(shell.wait(pending, 2s));
  EXPECT_EQ(pending.get().value, "Failed to send write: channel closed");
  ASSERT_TRUE(shell.wait(queued_after, 2s));
  EXPECT_EQ(queued_after.get().value, "Failed to send write: channel closed");
  EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(*shell_pid); }, 1s));
}

TEST_F(Session, OutputWaitsWhileThePageIsBehindAndKillStillEndsIt) {
  ASSERT_TRUE(spawn_ready("flood"));
  shell.set_page_backlog(OUTPUT_BACKLOG_BYTES + 1);
  ASSERT_TRUE(write("flood", kFloodThenEnd).ok);
  std::this_thread::sleep_for(500ms);
  shell.run_pending();
  // One read goes out, then the reader waits: the program blocks on its terminal.
  EXPECT_LT(output("pty-output-flood-main").size(), 100'000u);
  shell.set_page_backlog(0);
  EXPECT_TRUE(wait_output("pty-output-flood-main", "END7", 10s));
  EXPECT_GT(output("pty-output-flood-main").size(), 3'000'000u);

  ASSERT_TRUE(write("flood", "yes\n").ok);
  ASSERT_TRUE(wait_output("pty-output-flood-main", "y\r\ny\r\n"));
  shell.set_page_backlog(OUTPUT_BACKLOG_BYTES + 1);
  auto shell_pid = manager().shell_pid("flood");
  ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", "flood"}}).ok);
  EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(*shell_pid); }, 2s));
  shell.set_page_backlog(0);
}

TEST_F(Session, OutputThatWaitedGoesOutInFewLargeEventsWithinTheLimit) {
  ASSERT_TRUE(spawn_ready("batch"));
  // The terminal fills while the page is behind, then the page takes it all.
  shell.set_page_backlog(OUTPUT_BACKLOG_BYTES + 1);
  ASSERT_TRUE(write("batch", kFloodThenEnd).ok);
  std::this_thread::sleep_for(300ms);
  shell.run_pending();
  shell.set_page_backlog(0);
  ASSERT_TRUE(wait_output("pty-output-batch-main", "END7", 10s));
  std::size_t largest = 0;
  for (const auto& e : shell.events())
    if (e.event == "pty-output-batch-main") largest = std::max(largest, e.payload.get<std::string>().size());
  EXPECT_GT(largest, READ_CHUNK_BYTES);
  EXPECT_LE(largest, OUTPUT_EVENT_BYTES);
  EXPECT_GT(output("pty-output-batch-main").size(), 3'000'000u);
}

TEST_F(Session, AFloodHeldBackHoldsBackNoOtherSession) {
  ASSERT_TRUE(spawn_ready("held"));
  ASSERT_TRUE(spawn("free").ok);
  shell.set_event_backlog("pty-output-held-main", OUTPUT_BACKLOG_BYTES + 1);
  ASSERT_TRUE(write("held", "yes\n").ok);
  std::this_thread::sleep_for(300ms);
  shell.run_pending();
  ASSERT_TRUE(write("free", "echo FREE$((2+3))\n").ok);
  EXPECT_TRUE(wait_output("pty-output-free-main", "FREE5"));
  // The held session read once or twice and waits.
  EXPECT_LT(output("pty-output-held-main").size(), 100'000u);
  shell.set_event_backlog("pty-output-held-main", 0);
  ASSERT_TRUE(write("held", "\x03").ok);
  EXPECT_TRUE(wait_output("pty-output-held-main", "y\r\ny\r\n"));
}

// The page that shows a session states the output it can take; the reader
// waits while more than that waits for the page, and only for that page.
class OutputBudget : public SessionFixture {
 protected:
  static constexpr std::size_t kBudget = 20'000;
  static constexpr std::size_t kWaiting = 30'000;  // past kBudget, far below the fallback

  shell::CallAnswer set_budget(const std::string& window, const std::string& id, std::size_t bytes) {
    return call(window, "pty_set_output_budget", {{"sessionId", id}, {"bytes", bytes}});
  }
  // Starts `id` in "main" and a flood into it while the page has kWaiting
  // bytes of it still to take.
  void start_flood(const std::string& id) {
    ASSERT_TRUE(spawn_ready(id));
    shell.set_page_backlog(kWaiting);
    ASSERT_TRUE(write(id, kFloodThenEnd).ok);
  }
  // Output of `id` sent to `window` within a while of flooding.
  std::size_t sent_after_a_while(const std::string& id, const std::string& window = "main") {
    std::this_thread::sleep_for(400ms);
    shell.run_pending();
    return output("pty-output-" + id + "-" + window).size();
  }
};

TEST_F(OutputBudget, TheReaderWaitsOnlyWhileMoreThanTheStatedBudgetWaits) {
  struct Case {
    const char* name;
    std::optional<std::pair<const char*, std::size_t>> stated;  // by window, bytes
    bool held;
  };
  const Case cases[] = {
      {"unstated", std::nullopt, false},  // the fallback backlog is far larger
      {"stated", std::pair{"main", kBudget}, true},
      {"roomy", std::pair{"main", 4 * kWaiting}, false},
      {"other", std::pair{"w2", kBudget}, false},  // a window that does not show it
      {"tiny", std::pair{"main", 0}, true},        // raised to the floor, still below what waits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_flood(c.name);
    if (c.stated) ASSERT_TRUE(set_budget(c.stated->first, c.name, c.stated->second).ok);
    if (c.held) {
      // A read or two goes out, then the program blocks on its terminal.
      EXPECT_LT(sent_after_a_while(c.name), 100'000u);
    } else {
      EXPECT_TRUE(wait_output(std::string("pty-output-") + c.name + "-main", "END7", 10s));
    }
    // Once the page took what waited, reading resumes.
    shell.set_page_backlog(0);
    EXPECT_TRUE(wait_output(std::string("pty-output-") + c.name + "-main", "END7", 10s));
    EXPECT_GT(output(std::string("pty-output-") + c.name + "-main").size(), 3'000'000u);
    ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", c.name}}).ok);
  }
}

TEST_F(OutputBudget, AnotherWindowTakingTheSessionUpStartsWithoutTheOldBudget) {
  start_flood("moved");
  ASSERT_TRUE(set_budget("main", "moved", kBudget).ok);
  EXPECT_LT(sent_after_a_while("moved"), 100'000u);
  ASSERT_TRUE(call("w2", "pty_set_session_window", {{"sessionId", "moved"}, {"windowLabel", "w2"}}).ok);
  // The window it left has no say any more; the new one has said nothing yet.
  ASSERT_TRUE(set_budget("main", "moved", kBudget).ok);
  EXPECT_TRUE(wait_output("pty-output-moved-w2", "END7", 10s));
  // The new window's own word counts.
  ASSERT_TRUE(set_budget("w2", "moved", kBudget).ok);
  const std::size_t before = output("pty-output-moved-w2").size();
  ASSERT_TRUE(write("moved", "yes\n", "w2").ok);
  EXPECT_LT(sent_after_a_while("moved", "w2") - before, 100'000u);
  shell.set_page_backlog(0);
}

TEST_F(OutputBudget, AReaderWaitingOnThePageEndsWithItsSession) {
  start_flood("ending");
  ASSERT_TRUE(set_budget("main", "ending", kBudget).ok);
  EXPECT_LT(sent_after_a_while("ending"), 100'000u);
  auto pid = manager().shell_pid("ending");
  ASSERT_TRUE(pid);
  ASSERT_TRUE(call("main", "pty_kill", {{"sessionId", "ending"}}).ok);
  EXPECT_TRUE(testing::wait_until([&] { return testing::process_gone(*pid); }, 2s));
  // Its budget answers for nothing once it is gone.
  EXPECT_EQ(set_budget("main", "ending", kBudget).value, "Session ending not found");
  shell.set_page_backlog(0);
}

TEST_F(Session, EventsOfAReplacedSessionNeverReachItsSuccessor) {
  ASSERT_TRUE(spawn("same").ok);
  ASSERT_TRUE(write("same", "while :; do echo OLDOLD; done\n").ok);
  ASSERT_TRUE(wait_output("pty-output-same-main", "OLDOLD\r\nOLDOLD"));
  auto old_pid = manager().shell_pid("same");
  ASSERT_TRUE(spawn("same").ok);
  const std::size_t replaced_at = shell.events().size();
  auto new_pid = manager().shell_pid("same");
  ASSERT_TRUE(old_pid && new_pid);
  EXPECT_NE(*old_pid, *new_pid);
  ASSERT_TRUE(write("same", "echo NEW$((1+1))\n").ok);
  ASSERT_TRUE(wait_output("pty-output-same-main", "NEW2"));
  ASSERT_TRUE(testing::wait_until([&] { return testing::process_gone(*old_pid); }, 1s));
  std::this_thread::sleep_for(350ms);  // one watcher pass
  shell.run_pending();
  auto events = shell.events();
  for (std::size_t i = replaced_at; i < events.size(); ++i) {
    EXPECT_NE(events[i].event, "pty-exit-same");
    if (events[i].payload.is_string()) {
      EXPECT_EQ(events[i].payload.get<std::string>().find("OLDOLD"), std::string::npos) << i;
    }
  }
}

}  // namespace
}  // namespace quillpane::pty
