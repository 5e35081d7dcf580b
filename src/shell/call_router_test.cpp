// The routing rules every shell shares, shown on the in-memory shell.
#include "shell/call_router.hpp"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "shell/memory/memory_shell.hpp"

namespace quillpane::shell {
namespace {

WindowOptions window(const std::string& label) {
  WindowOptions options;
  options.label = label;
  return options;
}

// Sets up an in-memory shell with one window, "main", and a handler whose commands stand for the
// ways a call can end: answered at once, thrown, answered later, or not known.
class CallRouterTest : public ::testing::Test {
 protected:
  CallRouterTest() : shell("/tmp/quillpane-call-router-test") {
    EXPECT_TRUE(shell.create_window(window("main")));
    shell.set_app_info({"Router", "4.5.6", "com.example.router"});
    shell.set_command_handler([this](Invocation call) {
      // Recorded before the command is looked at, so calls that throw or turn out unknown count as
      // having reached the handler.
      seen.push_back(call.command + " from " + call.window);
      if (call.command == "echo") call.responder->resolve(call.args);
      else if (call.command == "throws") throw std::runtime_error("disk on fire");
      else if (call.command == "later") later = call.responder;
      else return false;
      // True means the command is known, not that it has been answered; "later" returns it with
      // its answer still open.
      return true;
    });
  }

  // Waits at most two seconds, so a call that is never answered shows up as a failed expectation
  // naming the command. The fixed argument {"n": 1} is what "echo" sends back.
  CallAnswer call(const std::string& command, PageOrigin origin = PageOrigin::Application) {
    auto answer = shell.invoke("main", command, {{"n", 1}}, origin);
    EXPECT_TRUE(shell.wait(answer, std::chrono::seconds(2))) << command;
    return answer.get();
  }

  MemoryShell shell;
  std::vector<std::string> seen;  // calls that reached the application's handler
  // Keeps the responder of a "later" call alive after the handler has returned, so that the test
  // can answer it.
  std::shared_ptr<Responder> later;
};

// Each row checks the answer and also whether the handler saw the call. The same command appears
// with both origins to show that the page's origin is decided before the command matters, for
// plain and "plugin:" calls alike.
TEST_F(CallRouterTest, EachCallTakesItsWayToOneAnswer) {
  const struct {
    const char* command;
    PageOrigin origin;
    bool ok;
    const char* answer;  // JSON text, or the error text
    bool handler_sees_it;
  } cases[] = {
      {"echo", PageOrigin::Application, true, R"({"n":1})", true},
      {"throws", PageOrigin::Application, false, "disk on fire", true},
      {"unknown", PageOrigin::Application, false, "Command unknown not found", true},
      {"echo", PageOrigin::Outside, false, "Command echo is not allowed from this page", false},
      {"plugin:app|name", PageOrigin::Outside, false, "Command plugin:app|name is not allowed from this page", false},
      // The shell's own facilities answer without the application.
      {"plugin:app|name", PageOrigin::Application, true, R"("Router")", false},
      {"plugin:app|no_such_thing", PageOrigin::Application, false, "Command plugin:app|no_such_thing not allowed by ACL",
       false},
      // Granted commands no facility here serves are the application's (the updater).
      {"plugin:updater|check", PageOrigin::Application, false, "Command plugin:updater|check not found", true},
      {"plugin:updater|check", PageOrigin::Outside, false, "Command plugin:updater|check is not allowed from this page",
       false},
  };
  for (const auto& c : cases) {
    // The list is shared by the whole fixture; without clearing, calls from earlier rows would
    // fail the comparison below.
    seen.clear();
    const auto answer = call(c.command, c.origin);
    EXPECT_EQ(answer.ok, c.ok) << c.command;
    EXPECT_EQ(answer.value, c.answer) << c.command;
    // Comparing the whole list also catches a call delivered twice, and the text shows that the
    // window's label arrives with it.
    EXPECT_EQ(seen, c.handler_sees_it ? std::vector<std::string>{std::string(c.command) + " from main"}
                                      : std::vector<std::string>{})
        << c.command;
  }
}

TEST_F(CallRouterTest, AHandlerMayAnswerLaterAndOnlyOnce) {
  auto answer = shell.invoke("main", "later");
  ASSERT_NE(later, nullptr);
  // A zero wait only asks for the state: the handler has returned, yet the call is still open.
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  later->resolve(nlohmann::json(42));
  // Would turn the answer into an error if it counted; the value 42 below shows that the first
  // answer stands.
  later->reject("a second answer is ignored");
  ASSERT_TRUE(shell.wait(answer));
  EXPECT_EQ(answer.get().value, "42");
}

TEST_F(CallRouterTest, WithoutAHandlerEveryApplicationCommandIsUnknown) {
  // Replaces the handler set by the fixture, so the router finds none.
  shell.set_command_handler(nullptr);
  EXPECT_EQ(call("echo").value, "Command echo not found");
  // The shell's own facilities do not depend on the handler and still answer.
  EXPECT_EQ(call("plugin:app|version").value, R"("4.5.6")");
  // With a handler this command would go to it; without one the facilities give the same "not
  // found" text.
  EXPECT_EQ(call("plugin:updater|check").value, "Command plugin:updater|check not found");
}

// The updater command is one the facilities do not serve, so for a granted window it would go to
// the handler. The label "ghost-1" has no grant for it, and the call is turned down before that.
TEST_F(CallRouterTest, UngrantedWindowsNeverReachTheApplicationsFacilities) {
  ASSERT_TRUE(shell.create_window(window("ghost-1")));
  auto answer = shell.invoke("ghost-1", "plugin:updater|download_and_install", {{"rid", 1}});
  ASSERT_TRUE(shell.wait(answer));
  EXPECT_EQ(answer.get().value, "Command plugin:updater|download_and_install not allowed by ACL");
  // The error text alone would not prove this; the empty list shows that the handler was not
  // called.
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace quillpane::shell
