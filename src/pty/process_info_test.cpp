/*
 * Runs real shells and looks them up through /proc while their children sleep. Spawning returns
 * before the shell has started its own children, so the tests poll with wait_until until the
 * expected name shows up. ScriptProcess ties each shell's process group to a scope, which also
 * ends the sleeping children. The parsing of interpreter command lines is checked separately on
 * fixed strings.
 */
#include "pty/process_info.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/test_support.hpp"
#include "pty/test_support.hpp"

extern char** environ;

namespace quillpane::pty {
namespace {

// Runs `sh -c script` in a process group of its own; killed with it at the end.
class ScriptProcess {
 public:
  // arg0 follows the script on the command line, so the script sees it as $0. This passes a path
  // without quoting it into the script text.
  explicit ScriptProcess(const std::string& script, const std::string& arg0 = "sh") {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 means a new group whose id is the child's own pid, which is what lets the destructor
    // signal it as -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    std::string sh = "sh", c = "-c", s = script, a0 = arg0;
    char* argv[] = {sh.data(), c.data(), s.data(), a0.data(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, &attr, argv, environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
  }
  ~ScriptProcess() {
    // After a failed spawn pid_ is -1, and negating it would aim the signal at process 1.
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST(ProcessInfo, ForegroundIsTheChildStartedLastWithItsFullName) {
  db::testing::TempDir dir;
  const auto long_name = dir.path() / "a-very-long-program-name";  // 24 bytes; comm keeps 15
  std::filesystem::copy_file("/bin/sleep", long_name);
  std::filesystem::permissions(long_name, std::filesystem::perms::owner_all);

  // The trailing ":" gives the shell something left to do, so it forks the program as a child
  // instead of replacing itself with it.
  ScriptProcess one_child("\"$0\" 30; :", long_name.string());
  ASSERT_GT(one_child.pid(), 0);
  // Until the child has executed, it still bears the shell's name.
  std::optional<std::string> name;
  EXPECT_TRUE(testing::wait_until([&] {
    name = get_foreground_process_for_pid(static_cast<uint32_t>(one_child.pid()));
    return name == "a-very-long-program-name";
  })) << name.value_or("none");

  // The long-named program starts first, in the background, so the later "sleep" must win.
  ScriptProcess two_children("\"$0\" 30 & sleep 30; :", long_name.string());
  ASSERT_TRUE(testing::wait_until([&] {
    name = get_foreground_process_for_pid(static_cast<uint32_t>(two_children.pid()));
    return name == "sleep";
  }));
  EXPECT_EQ(child_pids(two_children.pid()).size(), 2u);
}

TEST(ProcessInfo, InterpretedScriptsAreNamedByTheirScript) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes inside each literal; a plain literal would be cut at the
  // first one.
  struct Case {
    std::string comm, cmdline;
    std::optional<std::string> name;
  } cases[] = {
      {"python3", "python3\0/home/u/bin/claude\0--resume\0"s, "claude"},
      {"python3.11", "/usr/bin/python3.11\0-u\0./codex\0"s, "codex"},
      {"node", "node\0/usr/local/bin/gemini\0"s, "gemini"},
      {"python3", "python3\0-c\0print(1)\0"s, std::nullopt},
      {"python3", "python3\0-m\0http.server\0"s, std::nullopt},
      {"python3", "python3\0"s, std::nullopt},
      {"vim", "vim\0notes.md\0"s, std::nullopt},
      {"pythonista", "pythonista\0x\0"s, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(interpreted_script_name(c.comm, c.cmdline), c.name) << c.comm << " " << c.cmdline;

  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3";
  db::testing::TempDir dir;
  const auto agent = dir.path() / "aider";
  {
    // The inner scope closes the stream, so the script is written out in full before the shell
    // runs it.
    std::ofstream script(agent);
    script << "#!/usr/bin/env python3\nimport time\ntime.sleep(30)\n";
  }
  std::filesystem::permissions(agent, std::filesystem::perms::owner_all);
  // The env line hands the script to python3, whose command line then carries the script's path.
  ScriptProcess shell("\"$0\"; :", agent.string());
  std::optional<std::string> name;
  EXPECT_TRUE(testing::wait_until([&] {
    name = get_foreground_process_for_pid(static_cast<uint32_t>(shell.pid()));
    return name == "aider";
  })) << name.value_or("none");
}

TEST(ProcessInfo, NoChildrenOrNoProcessGivesNone) {
  // exec turns the shell itself into sleep, so this pid has no children. Waiting for the new name
  // makes sure that has happened before the checks.
  ScriptProcess idle("exec sleep 30");
  ASSERT_GT(idle.pid(), 0);
  ASSERT_TRUE(testing::wait_until([&] { return process_name(idle.pid()) == "sleep"; }));
  EXPECT_EQ(get_foreground_process_for_pid(static_cast<uint32_t>(idle.pid())), std::nullopt);
  EXPECT_TRUE(child_pids(idle.pid()).empty());
  // Linux gives out no pid this high, so its /proc folder cannot exist.
  EXPECT_EQ(get_foreground_process_for_pid(0x7ffffff0u), std::nullopt);
  EXPECT_EQ(process_cwd(0x7ffffff0), std::nullopt);
}

TEST(ProcessInfo, WorkingFolder) {
  EXPECT_EQ(process_cwd(::getpid()), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace quillpane::pty
