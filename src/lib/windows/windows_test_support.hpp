/*
 * Gives each window test a fresh application around an in-memory shell, built on global cells that
 * all tests in the process share. SetUp empties the cells, fills them again, installs the handlers
 * and only then opens the main window. Tests drive the shell directly or through call(), and use
 * eventually() to pump the main queue while worker tasks finish. TearDown lets those tasks finish
 * before it empties the cells.
 */
#pragma once
// A fixture for the window tests: the in-memory shell with the dispatcher and
// the window handlers, a migrated store, an empty registry and terminal
// manager, and the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.hpp"
#include "config/project_storage.hpp"
#include "db/database.hpp"
#include "db/test_support.hpp"
#include "lib/context/context.hpp"
#include "lib/windows/quit_snapshot.hpp"
#include "lib/registry.hpp"
#include "base/runtime.hpp"
#include "lib/startup.hpp"
#include "pty/manager.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::windows::testing {

// Returns once every task spawned on the runtime's workers before the call has
// finished: each worker is held by one barrier task until all of them hold one.
inline void drain_runtime_workers() {
  // hardware_concurrency may return 0, which the clamp turns into 2. The count has to match the
  // runtime's workers: with fewer barriers a worker could still be busy with an earlier task, with
  // more the held ones would sit out their deadline.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  // Shared ownership keeps the counters alive for barrier tasks that outlast this call when its
  // own wait times out.
  auto arrived = std::make_shared<std::atomic<unsigned>>(0);
  auto left = std::make_shared<std::atomic<unsigned>>(0);
  for (unsigned i = 0; i < workers; ++i)
    runtime::shared().spawn([arrived, left, workers] {
      arrived->fetch_add(1);
      // Frees the worker after two seconds even if the other barriers never start.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (arrived->load() < workers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      left->fetch_add(1);
    });
  // On time-out the function simply returns; it does not fail the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (left->load() < workers && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

inline void reset_window_cells() {
  pty::PTY_MANAGER.reset_for_tests();
  registry::PROJECT_REGISTRY.reset_for_tests();
  db::DATABASE.reset_for_tests();
  APP_QUITTING.store(false);
}

class WindowsFixture : public ::testing::Test {
 protected:
  // The shell is given the directory's path, so `dir` has to be declared before `shell`.
  WindowsFixture() : shell(dir.path()) {}

  void SetUp() override {
    // A clean start even if an earlier test left the cells filled or the quitting flag set.
    reset_window_cells();
    auto connection = db::open_database(dir.path());
    ASSERT_TRUE(connection) << connection.error();
    db::DATABASE.set(std::make_unique<db::Database>(std::move(connection).value()));
    pty::PTY_MANAGER.set(std::make_unique<pty::PtyManager>());
    registry::PROJECT_REGISTRY.set(std::make_unique<registry::ProjectRegistry>());
    auto built = context::build();
    ASSERT_TRUE(built) << built.error();
    context_ = std::make_unique<context::Context>(std::move(built).value());
    app_ = std::make_unique<App>(App{shell, *context_});
    // The handlers must be in place before the window is created, so that its events and calls
    // find them.
    startup::install_handlers(*app_, commands::table());
    ASSERT_TRUE(shell.create_window(context_->main_window));
  }
  void TearDown() override {
    // Tasks still running may use the cells, so they have to end before the reset.
    drain_runtime_workers();
    reset_window_cells();
  }

  registry::ProjectRegistry& registry() { return *registry::PROJECT_REGISTRY.get(); }
  pty::PtyManager& manager() { return *pty::PTY_MANAGER.get(); }

  shell::CallAnswer call(const std::string& window, const std::string& command,
                         nlohmann::json args = nlohmann::json::object()) {
    auto future = shell.invoke(window, command, std::move(args));
    // A call without an answer in time becomes a failed answer, so get() is not left blocking on
    // it.
    if (!shell.wait(future)) return {false, "no answer in time"};
    return future.get();
  }

  // The events of one name, in emission order.
  std::vector<shell::EmittedEvent> events(const std::string& name) const {
    std::vector<shell::EmittedEvent> found;
    for (auto& e : shell.events())
      if (e.event == name) found.push_back(e);
    return found;
  }

  static config::ProjectConfig project(const std::string& id, bool temporary = false) {
    config::ProjectConfig p;
    p.id = id;
    p.name = "Project " + id;
    p.root_path = "/tmp/" + id;
    p.created_at = p.updated_at = "2024-01-01T00:00:00Z";
    if (temporary) p.is_temporary = true;
    return p;
  }
  static void save_project(const std::string& id, bool temporary = false) {
    ASSERT_TRUE(config::storage::save(project(id, temporary)));
  }

  // Pumps the main queue until `condition` holds or the time is up.
  template <typename Condition>
  bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Work queued for the main thread runs only when pumped, so the queue is emptied before each
      // look at the condition. The condition is also tried at least once, even with a limit of
      // zero.
      shell.run_pending();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Members are destroyed in reverse order: the app before its context, and the shell before its
  // directory.
  db::testing::TempDir dir;
  shell::MemoryShell shell;
  std::unique_ptr<context::Context> context_;
  std::unique_ptr<App> app_;
};

}  // namespace quillpane::windows::testing
