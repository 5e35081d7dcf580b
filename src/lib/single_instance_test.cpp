// One instance per data folder: a later start finds the lock taken, and its
// request reaches the running instance, which raises its main window.
#include "lib/single_instance.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "db/test_support.hpp"
#include "base/runtime.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::instance {
namespace {

using namespace std::chrono_literals;
using db::testing::TempDir;

// Polls `condition` for up to five seconds.
template <typename Condition>
bool testing_wait(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(SingleInstance, ALaterStartsRequestRaisesTheRunningInstancesWindow) {
  TempDir dir;
  const auto data_dir = dir.path() / "data";
  shell::MemoryShell shell(data_dir);
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  ASSERT_TRUE(shell.create_window({.label = "other"}));
  ASSERT_TRUE(shell.focus("other"));

  auto first = InstanceLock::acquire(data_dir);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(*first);
  auto second = InstanceLock::acquire(data_dir);
  ASSERT_TRUE(second) << second.error();
  EXPECT_FALSE(*second) << "the folder's lock is taken";

  struct stat socket_stat{};
  ASSERT_EQ(::stat((data_dir / kSocketFileName).c_str(), &socket_stat), 0);
  EXPECT_TRUE(S_ISSOCK(socket_stat.st_mode));
  EXPECT_EQ(socket_stat.st_mode & 0777, 0600u);

  // Before it serves, a request waits; after it stops, none is taken.
  auto early = std::async(std::launch::async, [&] { return hand_over(data_dir, 5s); });
  (*first)->serve(runtime::shared().workers().get_executor(), [&] { return shell.raise_window("main").ok(); });
  auto handed = early.get();
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_TRUE(*handed);
  handed = hand_over(data_dir, 5s);
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_TRUE(*handed);
  EXPECT_EQ(shell.window("main")->raised, 2);
  EXPECT_TRUE(shell.window("main")->focused);
  EXPECT_EQ(shell.window("other")->raised, 0);

  (*first)->stop_serving();
  ASSERT_TRUE(testing_wait([&] {
    auto refused = hand_over(data_dir, 5s);
    return refused && !*refused;
  }));
  EXPECT_EQ(shell.window("main")->raised, 2);

  // Once the running instance is gone, the next start takes the folder.
  first->reset();
  auto next = InstanceLock::acquire(data_dir);
  ASSERT_TRUE(next) << next.error();
  EXPECT_TRUE(*next);
}

TEST(SingleInstance, AnInstanceThatDoesNotAnswerIsReportedAfterTheTimeout) {
  TempDir dir;
  auto silent = InstanceLock::acquire(dir.path());  // listens, never serves
  ASSERT_TRUE(silent && *silent);
  const auto started = std::chrono::steady_clock::now();
  auto handed = hand_over(dir.path(), 300ms);
  ASSERT_FALSE(handed);
  EXPECT_EQ(handed.error(),
            "QuillPane is already running for " + dir.path().string() + " but did not answer: no answer in time");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

}  // namespace
}  // namespace quillpane::instance
