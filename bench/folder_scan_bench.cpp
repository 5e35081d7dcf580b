// scan_directory's walk over 100,000 folders against find to the same depth,
// in one run:
//   ./build/folder_scan_bench
// Two trees below the root, each with a project in one folder of 100:
// - wide: 10 × 100 × 100 folders (all within depth 3, so find -maxdepth 4
//   opens every folder the scan opens);
// - leaves: 10 × 10 × 10 × 100 folders (100,000 at depth 4: the scan opens
//   each to detect it; find -maxdepth 4 only lists them, -maxdepth 5 opens them).
// scan/<tree>: scan_recursive to the default depth 4, detection included.
// scan_to_json/<tree>: the same and its conversion to the page's JSON text.
// find_depth_N/<tree>: `find root -maxdepth N`, output read and dropped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/process/process.hpp"
#include "scanner/folder_scan.hpp"

namespace {

using namespace quillpane;
namespace fs = std::filesystem;

struct Tree {
  fs::path root;
  explicit Tree(bool leaves) {
    std::string pattern = (fs::temp_directory_path() / "quillpane-scan-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    const int second = leaves ? 10 : 100;
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < second; ++b) {
        const fs::path level2 = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b));
        std::vector<fs::path> parents;
        if (leaves) {
          for (int c = 0; c < 10; ++c) parents.push_back(level2 / ("c" + std::to_string(c)));
        } else {
          parents.push_back(level2);
        }
        for (const auto& parent : parents) {
          for (int d = 0; d < 100; ++d) fs::create_directories(parent / ("d" + std::to_string(d)));
          std::ofstream(parent / "d7" / "package.json") << "{}";
          std::ofstream(parent / "README.md") << "";
        }
      }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const Tree& tree(int64_t shape) {
  static Tree wide(false);
  static Tree leaves(true);
  return shape == 0 ? wide : leaves;
}

const char* shape_name(int64_t shape) { return shape == 0 ? "wide" : "leaves"; }

void scan(benchmark::State& state) {
  const std::string root = tree(state.range(0)).root.string();
  state.SetLabel(shape_name(state.range(0)));
  for (auto _ : state) {
    auto entry = scanner::scan_recursive(root, 0, 4);
    benchmark::DoNotOptimize(entry);
  }
}

void scan_to_json(benchmark::State& state) {
  const std::string root = tree(state.range(0)).root.string();
  state.SetLabel(shape_name(state.range(0)));
  for (auto _ : state) {
    auto text = nlohmann::ordered_json(scanner::scan_recursive(root, 0, 4)).dump();
    benchmark::DoNotOptimize(text);
  }
}

void find(benchmark::State& state) {
  const std::string root = tree(state.range(0)).root.string();
  state.SetLabel(std::string(shape_name(state.range(0))) + " -maxdepth " + std::to_string(state.range(1)));
  for (auto _ : state) {
    auto out = process::run(process::Command("find", {root, "-maxdepth", std::to_string(state.range(1))}));
    benchmark::DoNotOptimize(out);
  }
}

// Wall time: find's work happens in its own process.
#define QP_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2)->Repetitions(3)
QP_BENCH(find)->Args({0, 4});
QP_BENCH(scan)->Arg(0);
QP_BENCH(scan_to_json)->Arg(0);
QP_BENCH(find)->Args({1, 4});
QP_BENCH(find)->Args({1, 5});
QP_BENCH(scan)->Arg(1);
QP_BENCH(scan_to_json)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
