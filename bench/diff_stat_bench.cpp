// git_diff_stat on a repository of 20,000 files with 2,000 changed (1,600
// modified in the work tree, 200 staged, 200 untracked), against the bare git
// runs it needs, in one run:
//   ./build/diff_stat_bench
// compute_diff_stat: the whole statistics call.
// git_runs_only: the same five git processes, output read and dropped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/expanded_path.hpp"
#include "gitdiff/diff_stat.hpp"
#include "base/process/process.hpp"

namespace {

using namespace quillpane;
namespace fs = std::filesystem;

// Throws both when the process could not be run (the message is then the result's own error) and
// when git exits with a failure (its stderr), so a half-built repository is not measured.
void git(const std::string& cwd, std::vector<std::string> args) {
  auto out = process::run(process::Command("git", std::move(args)).in(cwd));
  if (!out || !out->success()) throw std::runtime_error("git failed: " + (out ? out->err : out.error()));
}

void write(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// lines(10, "v1") equals the first ten lines of lines(20, "v1"); the rewrite in Repository relies
// on this to leave a common beginning.
std::string lines(int count, const std::string& tag) {
  std::string text;
  for (int i = 0; i < count; ++i) text += tag + " line " + std::to_string(i) + "\n";
  return text;
}

// Built once for the whole run, removed at exit.
struct Repository {
  fs::path root;
  Repository() {
    std::string pattern = (fs::temp_directory_path() / "quillpane-diff-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable string, and root is taken from it
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    git(root, {"init", "-q", "-b", "main"});
    for (int folder = 0; folder < 200; ++folder) {
      const fs::path dir = root / ("module " + std::to_string(folder));
      fs::create_directories(dir);
      for (int file = 0; file < 100; ++file) write(dir / ("file-" + std::to_string(file) + ".txt"), lines(20, "v1"));
    }
    git(root, {"add", "-A"});
    // The identity is passed on the command line, so the commit works where no git user is
    // configured.
    git(root, {"-c", "user.name=Bench", "-c", "user.email=bench@example.com", "commit", "-q", "-m", "base"});
    for (int i = 0; i < 1800; ++i) {
      // Each i gives a different file: 1799 is file-8.txt in module 199, so file-9.txt and up stay
      // unchanged.
      const fs::path file = root / ("module " + std::to_string(i % 200)) / ("file-" + std::to_string(i / 200) + ".txt");
      // Against the committed 20 lines, ten stay, ten go and 15 are new: 15 added, 10 removed.
      write(file, lines(10, "v1") + lines(15, "v2"));
    }
    // These indices are file-8.txt of each folder. Once staged, they show in the diff with
    // --cached and not in the plain one.
    for (int i = 1600; i < 1800; ++i)
      git(root, {"add", "--", ("module " + std::to_string(i % 200)) + "/file-" + std::to_string(i / 200) + ".txt"});
    for (int i = 0; i < 200; ++i) write(root / ("module " + std::to_string(i)) / "new.txt", lines(30, "new"));
  }
  ~Repository() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on the first call, which both benchmarks make before their timed loop.
Repository& repository() {
  static Repository repo;
  return repo;
}

void compute_diff_stat(benchmark::State& state) {
  const std::string root = repository().root.string();
  size_t files = 0;
  for (auto _ : state) {
    auto stat = gitdiff::compute_diff_stat(root, expanded_path());
    files = stat.files.size();
    benchmark::DoNotOptimize(stat);
  }
  state.counters["files"] = static_cast<double>(files);
}

void git_runs_only(benchmark::State& state) {
  const std::string root = repository().root.string();
  const std::vector<std::vector<std::string>> runs = {
      {"rev-parse", "--show-toplevel"},       {"rev-parse", "--abbrev-ref", "HEAD"},
      {"diff", "--numstat", "-z"},            {"diff", "--numstat", "-z", "--cached"},
      {"status", "--porcelain", "-z"},
  };
  for (auto _ : state) {
    // Looked up inside the loop, because the other benchmark also calls expanded_path() in each
    // iteration.
    const std::string search_path = expanded_path();
    const auto program = process::find_program("git", search_path);
    for (const auto& args : runs) {
      process::Command command(*program, args);
      // With optional locks off, git status does not write a refreshed index back, so one
      // iteration does not change the next one's work.
      command.in(root).set_env("PATH", search_path).set_env("GIT_OPTIONAL_LOCKS", "0");
      auto out = process::run(command);
      benchmark::DoNotOptimize(out);
    }
  }
}

// Interleaved, so that both see the same machine load.
BENCHMARK(git_runs_only)->Unit(benchmark::kMillisecond)->MinTime(3)->Repetitions(3);
BENCHMARK(compute_diff_stat)->Unit(benchmark::kMillisecond)->MinTime(3)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
