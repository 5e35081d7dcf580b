// Starting a program on a terminal: what the child gets from us and what it
// must not, read from /proc while it runs.
#include "pty/pty_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/process/signal_noise_test_support.hpp"
#include "pty/test_support.hpp"

namespace quillpane::pty {
namespace {

namespace fs = std::filesystem;

// A child that waits on the terminal until it is killed.
ChildCommand sleeper(std::string cwd = "/") {
  return {"/bin/sleep", {"30"}, std::move(cwd), {"PATH=/usr/bin:/bin"}};
}

class Started {
 public:
  explicit Started(pid_t pid) : pid_(pid) {}
  ~Started() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// Fields of /proc/PID/stat after the command name: state is [0], session [3],
// tty_nr [4], tpgid [5].
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

std::string status_line(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(name + ":")) return line.substr(name.size() + 1);
  return {};
}

std::vector<std::string> open_descriptors(pid_t pid) {
  std::vector<std::string> fds;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    fds.push_back(entry.path().filename().string());
  std::sort(fds.begin(), fds.end());
  return fds;
}

TEST(SpawnOnPty, TheChildLeadsASessionOnTheTerminalWithNothingElseOfOurs) {
  auto pair = open_pty(80, 24);
  ASSERT_TRUE(pair) << pair.error();
  struct stat slave {};
  ASSERT_EQ(::fstat(pair->slave.get(), &slave), 0);

  // What this process ignores, blocks or holds open must not reach the child.
  auto pid = [&] {
    process::InheritableSignalNoise noise;
    const int leaky = ::dup2(pair->master.get(), 117);  // no close-on-exec
    auto started = spawn_on_pty(sleeper(), pair->slave_path);
    ::close(leaky);
    return started;
  }();
  ASSERT_TRUE(pid) << pid.error();
  Started child(*pid);

  const auto stat = stat_fields(child.pid());
  ASSERT_GE(stat.size(), 6u);
  EXPECT_EQ(stat[3], std::to_string(child.pid())) << "session";
  EXPECT_EQ(stat[4], std::to_string(slave.st_rdev)) << "controlling terminal";
  EXPECT_EQ(stat[5], std::to_string(child.pid())) << "foreground group";
  EXPECT_EQ(status_line(child.pid(), "SigIgn"), "\t0000000000000000");
  EXPECT_EQ(status_line(child.pid(), "SigBlk"), "\t0000000000000000");
  // The loader and the program's own start-up open files for a moment after
  // exec; what is still open once that settles is what the child was given.
  const std::vector<std::string> given{"0", "1", "2"};
  auto open_now = open_descriptors(child.pid());
  for (int i = 0; i < 200 && open_now != given; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    open_now = open_descriptors(child.pid());
  }
  EXPECT_EQ(open_now, given);
  for (const char* fd : {"0", "1", "2"})
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(child.pid()) + "/fd/" + fd), pair->slave_path) << fd;
}

TEST(SpawnOnPty, FailuresNameTheirCause) {
  auto pair = open_pty(80, 24);
  ASSERT_TRUE(pair) << pair.error();
  struct Case {
    ChildCommand command;
    std::string error;
  };
  // A file that nobody may run (files here may carry execute bits).
  const std::string plain = (fs::temp_directory_path() / ("quillpane-plain-" + std::to_string(::getpid()))).string();
  std::ofstream(plain) << "text\n";
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  auto in = [](std::string cwd) { return sleeper(std::move(cwd)); };
  auto running = [](std::string program) {
    ChildCommand command = sleeper();
    command.program = std::move(program);
    return command;
  };
  const Case cases[] = {
      {in("/no/such/folder"), "Failed to spawn command: chdir: No such file or directory"},
      {in(plain), "Failed to spawn command: chdir: Not a directory"},
      {running("/no/such/program"), "Failed to spawn command: No such file or directory"},
      {running("/"), "Failed to spawn command: Permission denied"},
      {running(plain), "Failed to spawn command: Permission denied"},
  };
  for (const auto& c : cases) {
    auto pid = spawn_on_pty(c.command, pair->slave_path);
    if (pid) {
      Started stray(*pid);
      ADD_FAILURE() << c.command.program << " in " << c.command.cwd << " started";
    } else {
      EXPECT_EQ(pid.error(), c.error);
    }
  }
  fs::remove(plain);
}

}  // namespace
}  // namespace quillpane::pty
