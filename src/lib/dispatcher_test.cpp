/*
 * Runs a Dispatcher behind a MemoryShell and checks which calls it answers, with what, and in what
 * order. Each test first hands a command table to serve, which wires a new dispatcher into the
 * shell as its command handler; calls then go in through the shell as if from the page of "main".
 * Answers come back as futures carrying an ok flag and a text value, which is JSON on success and
 * the bare message on failure.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/test_support.hpp"
#include "lib/context/context.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::dispatcher {
namespace {

using shell::CallAnswer;

// A shell whose calls go to a dispatcher of the table it is given.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = context::build();
    // ASSERT leaves SetUp here on an error, so value() is not reached without a context.
    ASSERT_TRUE(built) << built.error();
    context_ = std::make_unique<context::Context>(std::move(built).value());
    app_ = std::make_unique<App>(App{shell_, *context_});
  }

  void serve(CommandList commands) {
    // The handler shares ownership of the dispatcher but holds App by raw pointer, so no call may
    // run once app_ is gone.
    shell_.set_command_handler([app = app_.get(), dispatcher = std::make_shared<Dispatcher>(std::move(commands))](
                                   shell::Invocation call) { return dispatcher->invoke(*app, std::move(call)); });
  }

  CallAnswer call(const std::string& command, nlohmann::json args = nlohmann::json::object()) {
    auto answer = shell_.invoke("main", command, std::move(args));
    EXPECT_TRUE(shell_.wait(answer)) << command;
    return answer.get();
  }

  // All rows made here share the queue name "q". The value is sent as a JSON string, so "s"
  // arrives as "\"s\"", quotes included.
  static Command answering(std::string name, std::string value, Mode mode = Mode::Sync) {
    return {name, mode, [value](App&, shell::Invocation& call) { reply(call, value); }, "q"};
  }

  // Declaration order matters: shell_ takes its path from dir_, and app_ is built from shell_ and
  // *context_, so app_ comes last and is destroyed first.
  db::testing::TempDir dir_;
  shell::MemoryShell shell_{dir_.path()};
  std::unique_ptr<context::Context> context_;
  std::unique_ptr<App> app_;
};

TEST_F(DispatcherTest, ServesTheNamesOfItsTableOnly) {
  serve({answering("sync", "s"), answering("async", "a", Mode::Async), answering("blocking", "b", Mode::Blocking),
         answering("serial", "q", Mode::Serial)});
  struct Case {
    const char* command;
    bool ok;
    const char* value;
  };
  // A command the page knows but the table lacks is as unknown as any other name.
  for (const auto& c : {Case{"sync", true, "\"s\""}, Case{"async", true, "\"a\""}, Case{"blocking", true, "\"b\""},
                        Case{"serial", true, "\"q\""}, Case{"list_projects", false, "Command list_projects not found"},
                        Case{"nope", false, "Command nope not found"}}) {
    auto answer = call(c.command);
    EXPECT_EQ(answer.ok, c.ok) << c.command;
    EXPECT_EQ(answer.value, c.value) << c.command;
  }
}

TEST_F(DispatcherTest, ALaterRowOfANameReplacesTheEarlier) {
  serve({answering("name", "first"), answering("name", "second")});
  EXPECT_EQ(call("name").value, "\"second\"");
}

TEST_F(DispatcherTest, SerialCallsOfOneQueueRunInCallOrder) {
  auto mutex = std::make_shared<std::mutex>();
  auto seen = std::make_shared<std::vector<int>>();
  serve({{"record", Mode::Serial,
          [mutex, seen](App&, shell::Invocation& call) {
            {
              // The handler need not run on the test's thread, so seen is only touched under the
              // mutex.
              std::lock_guard lock(*mutex);
              seen->push_back(call.args["n"].get<int>());
            }
            call.responder->resolve_null();
          },
          "one queue"}});
  std::vector<std::future<CallAnswer>> answers;
  // All 64 calls are issued before any is waited for, so they can pile up in the queue; waiting
  // after each one would give the right order even without a queue.
  for (int n = 0; n < 64; ++n) answers.push_back(shell_.invoke("main", "record", {{"n", n}}));
  for (auto& answer : answers) ASSERT_TRUE(shell_.wait(answer));
  std::vector<int> expected(64);
  for (int n = 0; n < 64; ++n) expected[n] = n;
  std::lock_guard lock(*mutex);
  EXPECT_EQ(*seen, expected);
}

}  // namespace
}  // namespace quillpane::dispatcher
