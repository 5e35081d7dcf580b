/*
 * Starts real programs such as sh, cat and head and checks the bytes, exit status or error text
 * that come back. Cases expected to start go mostly through must_run, which records a start
 * failure and hands back an empty Output; cases expected to fail call the starters directly.
 * Scripts and marker files live in a TempFolder that goes away with its test. The path search is
 * checked both alone, on folders built for it, and through run.
 */
#include "base/process/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/process/signal_noise_test_support.hpp"

namespace quillpane::process {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillpane-process-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer and the result is the
    // finished name.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test program.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_script(const fs::path& path, const std::string& body) {
  // The temporary stream closes at the end of this statement; a script still open for writing
  // could not be executed ("Text file busy").
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

// EXPECT rather than ASSERT, because ASSERT can only return from a void function. The error text
// is read only on failure, since error() throws on a Result that holds a value.
Output must_run(const Command& command) {
  auto result = run(command);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? std::move(result).value() : Output{};
}

TEST(ProcessRun, CapturesBothStreamsAsBytesAndTheExitStatus) {
  auto out = must_run(Command("sh", {"-c", "printf 'a\\0b\\377'; printf 'oops' >&2; exit 3"}));
  // The explicit length 4 keeps the bytes after the NUL, where a plain literal would end at "a".
  EXPECT_EQ(out.out, std::string("a\0b\xff", 4));
  EXPECT_EQ(out.err, "oops");
  EXPECT_EQ(out.exit_code, 3);
  EXPECT_FALSE(out.success());

  auto ok = must_run(Command("true"));
  EXPECT_TRUE(ok.success());
}

TEST(ProcessRun, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  const std::vector<std::string> args = {"$HOME", "a b", "'q'", "*", ";echo x", ""};
  // The trailing "sh" becomes $0, so the tested arguments start at $1 and "$@" yields one word for
  // each, the empty one included.
  std::vector<std::string> argv = {"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto out = must_run(Command("sh", argv));
  EXPECT_EQ(out.out, "[$HOME][a b]['q'][*][;echo x][]");
}

// Each stream carries 40 * 65536 = 2621440 bytes. Reading one stream to its end before the other
// would leave the child blocked on the full pipe. The total is below kMaxErrorOutput, so nothing
// is dropped.
TEST(ProcessRun, LargeOutputOnBothStreamsDoesNotDeadlock) {
  // Far beyond a pipe's buffer on both streams at once, interleaved.
  auto out = must_run(Command(
      "sh", {"-c", "i=0; while [ $i -lt 40 ]; do head -c 65536 /dev/zero; head -c 65536 /dev/zero >&2; "
                   "i=$((i+1)); done"}));
  EXPECT_EQ(out.out.size(), 40u * 65536u);
  EXPECT_EQ(out.err.size(), 40u * 65536u);
}

TEST(ProcessRun, EndlessOutputEndsAtTheLimitAndEndlessErrorsStayBounded) {
  // cat never finishes here by itself, so run returns only because passing the limit kills the
  // child.
  auto out = must_run(Command("cat", {"/dev/zero"}).limit_output(100000));
  EXPECT_TRUE(out.out_too_large);
  EXPECT_EQ(out.out.size(), 100000u);
  EXPECT_EQ(out.signal, SIGKILL);

  // Exactly 100000 bytes reach the limit without passing it, so the child ends normally.
  auto exact = must_run(Command("head", {"-c", "100000", "/dev/zero"}).limit_output(100000));
  EXPECT_FALSE(exact.out_too_large);
  EXPECT_TRUE(exact.success());

  // Standard error is drained to the end but only its first part kept.
  auto noisy = must_run(Command("sh", {"-c", "head -c 40000000 /dev/zero >&2; echo done"}));
  // 40000000 bytes were written and 16777216 are kept; "done" comes only after head has finished,
  // so the surplus was read too.
  EXPECT_EQ(noisy.err.size(), kMaxErrorOutput);
  EXPECT_EQ(noisy.out, "done\n");
}

TEST(ProcessRun, WorkingFolderAndEnvironmentChanges) {
  TempFolder dir;
  ::setenv("QUILLPANE_PROCESS_TEST_DROP", "present", 1);
  // ${NAME-unset} prints "unset" only for a missing variable; one set to nothing would print
  // blank, which tells removal from emptying.
  Command cmd("sh", {"-c", "pwd; echo \"$QP_A|${QUILLPANE_PROCESS_TEST_DROP-unset}|$LC_ALL\""});
  cmd.in(dir.path().string()).set_env("QP_A", "one").unset_env("QUILLPANE_PROCESS_TEST_DROP").c_locale();
  auto out = must_run(cmd);
  ::unsetenv("QUILLPANE_PROCESS_TEST_DROP");
  // pwd reports the folder with symbolic links resolved, so the expected path is brought into the
  // same form.
  EXPECT_EQ(out.out, fs::canonical(dir.path()).string() + "\none|unset|C\n");
}

TEST(ProcessRun, VariablesSetForThisProcessOnlyStayOutOfChildren) {
  set_own_variable("QUILLPANE_PROCESS_TEST_OWN", "mine");
  // The variable stays visible in this process; only the child's environment lacks it.
  ASSERT_STREQ(std::getenv("QUILLPANE_PROCESS_TEST_OWN"), "mine");
  auto out = must_run(Command("sh", {"-c", "echo ${QUILLPANE_PROCESS_TEST_OWN-unset}"}));
  EXPECT_EQ(out.out, "unset\n");
}

TEST(ProcessRun, StandardInputIsTheNullDevice) {
  // cat meets end of file at once; an inherited terminal would keep it waiting.
  auto out = must_run(Command("sh", {"-c", "cat; echo end"}));
  EXPECT_EQ(out.out, "end\n");
}

TEST(ProcessRun, ChildInheritsNoDescriptorOfOurs) {
  // Even one opened without close-on-exec is closed in the child.
  const int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  // dup2 leaves close-on-exec off on the new descriptor, so 117 would survive exec unless the
  // child closes it.
  const int leaky = ::dup2(opened, 117);
  ::close(opened);
  ASSERT_EQ(leaky, 117);
  auto out = must_run(Command("sh", {"-c", "[ -e /proc/$$/fd/117 ] && echo leaked || echo clean; "
                                           "[ -e /proc/$$/fd/2 ] && echo has-stderr"}));
  ::close(leaky);
  EXPECT_EQ(out.out, "clean\nhas-stderr\n");
}

TEST(ProcessRun, ChildStartsWithNoSignalIgnoredOrBlocked) {
  // What this process ignores or blocks must not reach the child.
  auto out = [] {
    // Lives only inside the lambda, so the old signal state is back before the assertions run.
    InheritableSignalNoise noise;
    return run(Command("grep", {"-E", "^Sig(Ign|Blk)", "/proc/self/status"}));
  }();
  ASSERT_TRUE(out.ok()) << out.error();
  // Each mask has one bit per signal, 64 in all, so the zeros also cover glibc's own signals 32
  // and 33.
  EXPECT_EQ(out->out, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST(ProcessRun, StartFailuresAreReportedSynchronously) {
  TempFolder dir;
  write_script(dir.path() / "noexec", "true");
  fs::permissions(dir.path() / "noexec", fs::perms::owner_read | fs::perms::owner_write);
  write_script(dir.path() / "badinterp", "true");
  // Rewriting the file keeps its mode, so it stays executable and only the interpreter is missing.
  std::ofstream(dir.path() / "badinterp") << "#!/nonexistent/interpreter\n";

  struct Case {
    Command command;
    std::string error;
  };
  // Explicit lengths carry the bytes past each NUL into the string: 9 is the NUL plus the eight
  // characters of "/missing".
  std::vector<Case> cases = {
      {Command("quillpane-no-such-program"), "No such file or directory"},
      {Command("/nonexistent/program"), "No such file or directory"},
      {Command((dir.path() / "noexec").string()), "Permission denied"},
      {Command((dir.path() / "badinterp").string()), "No such file or directory"},
      {Command("true").in((dir.path() / "missing").string()), "No such file or directory"},
      // A NUL would name an existing folder or another argument once cut.
      {Command("true").in(dir.path().string() + std::string("\0/missing", 9)), "Invalid argument"},
      {Command("echo", {std::string("a\0b", 3)}), "Invalid argument"},
      {Command(std::string("true\0x", 6)), "Invalid argument"},
      {Command("true").set_env("QP_A", std::string("v\0w", 3)), "Invalid argument"},
  };
  for (const auto& c : cases) {
    auto result = run(c.command);
    ASSERT_FALSE(result.ok()) << c.command.program;
    EXPECT_EQ(result.error(), c.error) << c.command.program;
  }
}

TEST(ProcessRun, KilledChildReportsItsSignal) {
  auto out = must_run(Command("sh", {"-c", "kill -TERM $$"}));
  EXPECT_FALSE(out.exit_code.has_value());
  EXPECT_EQ(out.signal, SIGTERM);
  EXPECT_FALSE(out.success());
}

TEST(ProcessStartDetached, StartsReapsAndReportsFailures) {
  TempFolder dir;
  const auto marker = dir.path() / "ran";
  // The marker path arrives as $0, so the script needs no quoting of it. A file serves as evidence
  // because the child's output is discarded.
  auto pid = start_detached(Command("sh", {"-c", "echo $$ > \"$0\"", marker.string()}));
  ASSERT_TRUE(pid.ok()) << pid.error();
  // Waits at most 200 * 10 ms, two seconds, since the child runs on its own.
  for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(marker));
  // Reaped in the background: the pid soon stops naming a zombie of ours.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    // Signal 0 only asks whether the pid exists. A zombie still counts as existing, so the call
    // fails only after the child has been reaped.
    gone = ::kill(*pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);

  auto missing = start_detached(Command("quillpane-no-such-program"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(FindProgram, SearchesOnlyAbsoluteNonEmptyElements) {
  TempFolder dir;
  const auto bin = dir.path() / "bin";
  const auto other = dir.path() / "other";
  fs::create_directories(bin);
  fs::create_directories(other);
  write_script(bin / "tool", "true");
  write_script(other / "tool", "true");
  fs::create_directories(other / "folder");  // a folder is not a program
  std::ofstream(other / "plain") << "x";     // nor a file without the executable bit
  write_script(dir.path() / "tool", "true");  // only reachable through relative elements

  const std::string b = bin.string();
  const std::string o = other.string();
  struct Case {
    std::string name;
    std::string path;
    std::string expected;  // empty: not found
  };
  // A trailing slash on an element must not be doubled in the result, and a name containing "/"
  // comes back even with an empty search path.
  const std::vector<Case> cases = {
      {"tool", b + ":" + o, b + "/tool"},
      {"tool", o + "/:" + b, o + "/tool"},
      {"tool", ":" + b, b + "/tool"},
      {"tool", b + ":", b + "/tool"},
      {"tool", "", ""},
      {"tool", ":", ""},
      {"tool", ".", ""},
      {"tool", "./", ""},
      {"folder", o, ""},
      {"plain", o, ""},
      {"", b, ""},
      {"/bin/sh", "", "/bin/sh"},
  };
  const auto previous = fs::current_path();
  // The current folder now holds a "tool" of its own, so searching an empty or relative element
  // would find it and fail the case.
  fs::current_path(dir.path());
  for (const auto& c : cases) {
    auto found = find_program(c.name, c.path);
    if (c.expected.empty()) {
      EXPECT_FALSE(found.ok()) << c.name << " in " << c.path << " -> " << (found ? *found : "");
    } else {
      ASSERT_TRUE(found.ok()) << c.name << " in " << c.path;
      EXPECT_EQ(*found, c.expected) << c.name << " in " << c.path;
    }
  }
  fs::current_path(previous);
}

TEST(FindProgram, RunUsesTheChildsSearchPath) {
  TempFolder dir;
  write_script(dir.path() / "quillpane-only-here", "echo found");
  // The script exists only in the child's PATH, so a lookup over this process's PATH would fail.
  auto out = must_run(Command("quillpane-only-here").set_env("PATH", dir.path().string()));
  EXPECT_EQ(out.out, "found\n");
}

}  // namespace
}  // namespace quillpane::process
