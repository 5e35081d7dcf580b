#pragma once
// A fixture for end-to-end terminal tests: the in-memory shell with the command
// dispatcher, a fresh PTY_MANAGER, a throwaway HOME and helpers to call
// commands and wait for events.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "commands/command_table.hpp"
#include "db/test_support.hpp"
#include "lib/context/context.hpp"
#include "lib/startup.hpp"
#include "pty/manager.hpp"
#include "pty/test_support.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::pty::testing {

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture() : home_env_("HOME", home.path().string()), shell(data.path()) {}

  void SetUp() override {
    PTY_MANAGER.reset_for_tests();
    PTY_MANAGER.set(std::make_unique<PtyManager>());
    auto built = context::build();
    ASSERT_TRUE(built) << built.error();
    context_ = std::make_unique<context::Context>(std::move(built).value());
    app_ = std::make_unique<App>(App{shell, *context_});
    startup::install_handlers(*app_, commands::table());
  }
  // Ends every session while the shell they send to still exists.
  void TearDown() override { PTY_MANAGER.reset_for_tests(); }

  PtyManager& manager() { return *PTY_MANAGER.get(); }

  shell::CallAnswer call(const std::string& window, const std::string& command,
                         nlohmann::json args = nlohmann::json::object()) {
    auto future = shell.invoke(window, command, std::move(args));
    if (!shell.wait(future)) return {false, "no answer in time"};
    return future.get();
  }

  // Starts a login /bin/sh at 80x24 in the temp HOME; `extra` adds or overrides arguments.
  shell::CallAnswer spawn(const std::string& id, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json args = {{"sessionId", id}, {"cwd", home.path().string()}, {"cols", 80}, {"rows", 24},
                           {"windowLabel", "main"}, {"shell", "/bin/sh"}};
    for (auto& [key, value] : extra.items()) args[key] = value;
    return call("main", "pty_spawn", args);
  }

  shell::CallAnswer write(const std::string& id, const std::string& data, const std::string& window = "main") {
    return call(window, "pty_write", {{"sessionId", id}, {"data", data}});
  }

  // Starts `id` and waits until its shell has run a command: the login
  // scripts' short-lived programs are done and its prompt is quiet.
  bool spawn_ready(const std::string& id) {
    return spawn(id).ok && write(id, "echo READY$((1+1))\n").ok && wait_output("pty-output-" + id + "-main", "READY2");
  }

  // A command that floods the terminal with 3 MB, then prints END7.
  static constexpr const char* kFloodThenEnd = "head -c 3000000 /dev/zero | tr '\\0' x; echo END$((2+5))\n";

  // The text of every event with that name, in order.
  std::string output(const std::string& event) const {
    std::string text;
    for (const auto& e : shell.events())
      if (e.event == event && e.payload.is_string()) text += e.payload.get<std::string>();
    return text;
  }

  bool wait_output(const std::string& event, const std::string& needle,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return wait_until([&] { return output(event).find(needle) != std::string::npos; }, [&] { shell.run_pending(); },
                      timeout);
  }

  // Waits for an event that `match` accepts; its index in shell.events().
  template <typename Match>
  std::optional<std::size_t> wait_event(Match match, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                        std::size_t from = 0) {
    std::optional<std::size_t> found;
    wait_until(
        [&] {
          auto events = shell.events();
          for (std::size_t i = from; i < events.size(); ++i)
            if (match(events[i])) return (found = i).has_value();
          return false;
        },
        [&] { shell.run_pending(); }, timeout);
    return found;
  }

  db::testing::TempDir home;
  db::testing::TempDir data;
  ScopedEnv home_env_;
  shell::MemoryShell shell;

 private:
  std::unique_ptr<context::Context> context_;
  std::unique_ptr<App> app_;
};

}  // namespace quillpane::pty::testing
