/*
 * Checks how a command line reaches a terminal pane: how its first word is cut out and matched
 * against agent names, and which events and keystrokes run_in_pane produces. The word tests call
 * plain functions, while the fixture tests start a real /bin/sh session and compare the events the
 * shell recorded. A session id is the project id, a dash and the pane id, so a test spawns "P-1"
 * to stand for pane 1 of project P. A test that spawns nothing reaches the other path, where a
 * window is asked to open the pane and run the command itself.
 */
#include "lib/windows/run_in_pane.hpp"

#include <gtest/gtest.h>

#include "lib/windows/windows_test_support.hpp"

namespace quillpane::windows {
namespace {

using namespace std::chrono_literals;

TEST(RunInPaneWordsTest, FirstWordSplitsAtUnicodeWhiteSpace) {
  struct Case {
    const char* command;
    std::optional<std::string_view> word;
  };
  // The word is cut at both ends, so leading blanks are skipped, and a command with no word gives
  // nullopt rather than an empty view. The last literal of the zero-width case is split in two
  // because a hex escape takes in all hex digits after it, and b is one.
  for (const auto& c : {Case{"claude --resume", "claude"}, Case{"   aider\tx", "aider"},
                        Case{"\n\r\v\fcodex", "codex"}, Case{"gemini\xC2\xA0-p", "gemini"},      // no-break space
                        Case{"\xE3\x80\x80q\xE2\x80\xA8z", "q"},                                 // ideographic space, line separator
                        Case{"\xC2\x85goose", "goose"},                                           // next line
                        Case{"caf\xC3\xA9 au lait", "caf\xC3\xA9"}, Case{"a\xE2\x80\x8B" "b", "a\xE2\x80\x8B" "b"},  // zero-width space is not white space
                        Case{"", std::nullopt}, Case{" \t\n ", std::nullopt}}) {
    EXPECT_EQ(first_word(c.command), c.word) << c.command;
  }
}

TEST(RunInPaneWordsTest, AgentWordsMatchAfterFullLowerCasing) {
  // The whole word is compared after lower-casing. The KELVIN SIGN case needs Unicode rules: ASCII
  // folding would leave its three bytes as they are and miss kiro-cli.
  for (const char* word : {"q", "cn", "amp", "cody", "aider", "goose", "codex", "cline", "gptme", "claude", "gemini",
                           "copilot", "tabnine", "opencode", "codebuff", "kiro-cli", "cursor-agent", "Claude", "CLAUDE",
                           "\xE2\x84\xAAiro-cli"})  // KELVIN SIGN lower-cases to k
    EXPECT_TRUE(is_agent_command(word)) << word;
  for (const char* word : {"claude-code", "./claude", "npx", "qq", "", "\xC4\xB0q", "cursor"})
    EXPECT_FALSE(is_agent_command(word)) << word;
}

class RunInPaneTest : public testing::WindowsFixture {
 protected:
  // A nullopt window leaves the session without an owner, which is what sends run_in_pane to the
  // registry or to main. The function returns void because ASSERT_TRUE needs it, and a failure
  // ends only this helper, not the test.
  void spawn(const std::string& id, std::optional<std::string> window) {
    ASSERT_TRUE(manager().spawn(id, dir.path().string(), 80, 24, shell, std::move(window), "/bin/sh"));
  }
  Status run(const std::string& project, const std::string& pane, const std::string& command,
             std::chrono::milliseconds delay = 500ms) {
    // run_in_pane answers through a callback, and the promise turns that into a return value. The
    // wait has a limit, so an answer that does not come fails the test instead of hanging it.
    std::promise<Status> done;
    auto future = done.get_future();
    run_in_pane(shell, {project, pane, command}, [&](Status s) { done.set_value(std::move(s)); }, delay);
    if (!shell.wait(future)) return err("no answer in time");
    return future.get();
  }
  // The events sent here; the sessions' own output and foreground reports left out.
  std::vector<std::pair<std::string, std::string>> sent() const {
    // Pairs of "target event" and the payload's JSON text, with * for an event sent to no single
    // window. nlohmann::json sorts object keys, so expected payloads have paneId before projectId
    // whatever order the sender used.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : shell.events())
      if (e.event.rfind("pty-", 0) != 0) out.emplace_back(e.target.value_or("*") + " " + e.event, e.payload.dump());
    return out;
  }
  // The foreground announcements naming `process`.
  size_t announced(const std::string& process) const {
    // The comparison adds 0 or 1. The event name is tested first, so processName is looked up only
    // in payloads of that event; on a const json object, [] must not be given a missing key.
    size_t n = 0;
    for (const auto& e : shell.events())
      n += e.event == "pty-foreground-changed" && !e.target && e.payload["processName"] == process;
    return n;
  }
  using Sent = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(RunInPaneTest, AgentCommandIsAnnouncedTypedThenEntered) {
  ASSERT_TRUE(shell.create_window({.label = "project-P-1"}));
  spawn("P-1", "project-P-1");
  // Taken before the call, so the elapsed time includes the 500 ms pause between the text and the
  // Return.
  const auto started = std::chrono::steady_clock::now();
  // The terminal echoes the typed text as typ"ed"-$((40+2)), so "typed-42" can appear in the
  // scrollback only once the shell has evaluated the line. The semicolon lets echo run even if the
  // first command fails.
  auto answer = call("main", "run_in_pane", {{"projectId", "P"}, {"paneId", "1"}, {"command", "  Claude --version; echo typ\"ed\"-$((40+2))"}});
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_GE(std::chrono::steady_clock::now() - started, 500ms);
  // The announcement keeps the spelling that was typed, although the match ignores case, and it
  // goes out without a target.
  ASSERT_EQ(announced("Claude"), 1u);
  for (const auto& e : shell.events())
    if (e.event == "pty-foreground-changed" && e.payload["processName"] == "Claude")
      EXPECT_EQ(e.payload.dump(), R"({"processName":"Claude","sessionId":"P-1"})");
  EXPECT_EQ(sent(), (Sent{{"project-P-1 tab-activate", R"({"tabId":"P"})"},
                          {"project-P-1 focus-pane", R"({"paneId":"1","projectId":"P"})"}}));
  EXPECT_TRUE(shell.window("project-P-1")->focused);
  // The shell ran the line: the Return came after the text.
  EXPECT_TRUE(eventually([&] { return manager().get_scrollback("P-1")->find("typed-42") != std::string::npos; }));
}

TEST_F(RunInPaneTest, OtherCommandsAreTypedWithoutAnnouncement) {
  spawn("P-2", std::nullopt);
  ASSERT_TRUE(run("P", "2", "./claude", 1ms));
  // The 1 ms delay only keeps the test short.
  ASSERT_TRUE(run("P", "2", "", 1ms));  // an empty write, then Return alone
  EXPECT_EQ(announced("./claude"), 0u);
  // No owner and no registry holder: the main window is addressed.
  EXPECT_EQ(sent(), (Sent{{"main tab-activate", R"({"tabId":"P"})"},
                          {"main focus-pane", R"({"paneId":"2","projectId":"P"})"},
                          {"main tab-activate", R"({"tabId":"P"})"},
                          {"main focus-pane", R"({"paneId":"2","projectId":"P"})"}}));
  // Both runs, the empty one included, activated the tab and focused the pane, hence four events
  // above.
  EXPECT_TRUE(shell.window("main")->focused);
}

TEST_F(RunInPaneTest, RegistryHolderIsTheTargetWhenTheSessionHasNoOwner) {
  ASSERT_TRUE(shell.create_window({.label = "group-7"}));
  // The session below has no window of its own, so this claim decides the target.
  registry().force_claim("P", "group-7");
  spawn("P-3", std::nullopt);
  ASSERT_TRUE(run("P", "3", "ls", 1ms));
  EXPECT_EQ(sent().front(), (std::pair<std::string, std::string>{"group-7 tab-activate", R"({"tabId":"P"})"}));
}

TEST_F(RunInPaneTest, MissingSessionAsksTheHoldingWindowToOpenIt) {
  ASSERT_TRUE(shell.create_window({.label = "project-P-1"}));
  registry().force_claim("P", "project-P-1");
  ASSERT_TRUE(run("P", "9", "aider"));
  EXPECT_EQ(sent(), (Sent{{"project-P-1 open-and-run", R"({"command":"aider","paneId":"9","projectId":"P"})"}}));
  EXPECT_TRUE(shell.window("project-P-1")->focused);
  // No session is started here: opening the pane is left to the window that got open-and-run.
  EXPECT_FALSE(manager().exists("P-9"));

  shell.clear_events();
  // Nobody holds project Q, so the request falls back to main.
  ASSERT_TRUE(run("Q", "1", "x"));
  EXPECT_EQ(sent(), (Sent{{"main open-and-run", R"({"command":"x","paneId":"1","projectId":"Q"})"}}));

  // Without a manager the call fails before anything is sent. The events are cleared first so that
  // the last check sees this call alone.
  pty::PTY_MANAGER.reset_for_tests();
  shell.clear_events();
  EXPECT_EQ(call("main", "run_in_pane", {{"projectId", "P"}, {"paneId", "1"}, {"command", "x"}}).value,
            "PTY manager not initialized");
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace quillpane::windows
