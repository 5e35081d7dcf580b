// Page start and command round trip through the real GTK/WebKit shell and the
// embedded front end. Needs a display:
//   xvfb-run -a ./build/shell_bench
// page_ready: creating a window until its page has mounted the application and
//   made its first command call.
// command_round_trip: one awaited invoke from the page to native code and back
//   (timed inside the page, per call).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/context/assets.hpp"
#include "lib/context/context.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

using namespace quillpane;

// Appended to the real page: waits for the application to mount, reports, then
// answers round-trip requests.
constexpr const char* kProbe = R"(
const root = document.getElementById('root');
const ready = () => root.children.length > 0;
const report = () => __SHELL__.invoke('bench_ready');
if (ready()) report(); else new MutationObserver((_, o) => { if (ready()) { o.disconnect(); report(); } })
  .observe(root, { childList: true });
__SHELL__.listen('bench_run', async (e) => {
  const n = e.payload;
  const t0 = performance.now();
  for (let i = 0; i < n; i++) await __SHELL__.invoke('bench_ping');
  await __SHELL__.invoke('bench_done', { ms: performance.now() - t0 });
});
)";

// One shell shared by both benchmarks. The command handler raises the counters, and the conditions
// given to pump_until compare them with a value noted beforehand; they are not reset.
struct Bench {
  std::unique_ptr<shell::GtkShell> shell;
  int ready = 0;
  int done = 0;
  double elapsed_ms = 0;

  Bench() {
    auto folder = std::filesystem::temp_directory_path() / "quillpane-shell-bench";
    std::filesystem::create_directories(folder);
    // Set before the context and the shell exist, because GLib reads these folders once and keeps
    // the result.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    auto context = context::build();
    shell::GtkShellOptions options;
    options.identifier = "com.ferroglen.quillpane.bench";
    options.app_name = "QuillPane";
    options.app_version = "1.2.3";
    // The policy is captured by value: the handler stays with the shell, while `context` ends with
    // this constructor.
    options.asset_handler = [csp = context->content_security_policy](const std::string& path)
        -> Result<shell::ServedAsset> {
      if (path == "/probe.js") return shell::ServedAsset{kProbe, "text/javascript", std::nullopt};
      auto served = assets::serve(path, csp);
      if (served && served->content_type.starts_with("text/html")) {
        auto& html = served->bytes;
        // A module script runs after the document is parsed, so the probe finds the root element
        // even though its tag stands in the head.
        html.insert(html.find("</head>"), "<script type=\"module\" src=\"/probe.js\"></script>");
      }
      return served;
    };
    shell = std::make_unique<shell::GtkShell>(std::move(options));
    shell->set_command_handler([this](shell::Invocation call) {
      if (call.command == "bench_ready") ++ready;
      else if (call.command == "bench_done") {
        // Stored before `done` is raised, so whoever sees the new count reads the time of that
        // same round.
        elapsed_ms = call.args.value("ms", 0.0);
        ++done;
      } else if (call.command != "bench_ping") return false;
      call.responder->resolve_null();
      return true;
    });
  }

  // Runs the GLib main loop on the calling thread until the condition holds or 20 seconds pass.
  // False means that the time ran out with the condition still unmet.
  bool pump_until(const std::function<bool()>& cond) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The iteration below blocks until some source is ready. This timer wakes it every 2 ms, so
    // the deadline is noticed even when nothing else happens.
    guint tick = g_timeout_add(2, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    while (!cond() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    // Without this, each call would leave another timer running in the main loop.
    g_source_remove(tick);
    return cond();
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

shell::WindowOptions window(const std::string& label) {
  auto o = context::main_window_options();
  o.label = label;
  return o;
}

void page_ready(benchmark::State& state) {
  auto& b = bench();
  int n = 0;
  for (auto _ : state) {
    const std::string label = "project-bench-" + std::to_string(n++);
    // `ready` keeps counting across windows, so this page's report shows as a rise above the value
    // noted before the window is created.
    const int before = b.ready;
    auto start = std::chrono::steady_clock::now();
    if (!b.shell->create_window(window(label)) || !b.pump_until([&] { return b.ready > before; })) {
      state.SkipWithError("the page did not become ready");
      break;
    }
    // Taken before the window is destroyed, so closing it is not part of the result. Manual time
    // is given in seconds.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    (void)b.shell->destroy_window(label);
  }
}
BENCHMARK(page_ready)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void command_round_trip(benchmark::State& state) {
  auto& b = bench();
  const int calls = 200;
  const int before = b.ready;
  if (!b.shell->create_window(window("main")) || !b.pump_until([&] { return b.ready > before; })) {
    state.SkipWithError("the page did not become ready");
    return;
  }
  for (auto _ : state) {
    // Noted before the event goes out, so an answer from an earlier round cannot end the wait.
    const int done = b.done;
    (void)b.shell->emit_to("main", "bench_run", calls);
    if (!b.pump_until([&] { return b.done > done; })) {
      state.SkipWithError("no answer from the page");
      break;
    }
    // The page's clock covers the 200 pings alone, not the event or the closing bench_done. A
    // round of 50 ms gives 50 / 1000 / 200 = 0.00025 s, or 250 µs per call.
    state.SetIterationTime(b.elapsed_ms / 1000.0 / calls);
  }
  (void)b.shell->destroy_window("main");
}
BENCHMARK(command_round_trip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
