// Terminal-session benchmarks: output throughput against a raw read loop,
// keystroke round trip, memory per idle session and the idle watchers' CPU.
//
// Build and run (a Release build; not part of the test suite):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLPANE_BUILD_TESTS=OFF
//   cmake --build build-bench --target pty_bench
//   ./build-bench/pty_bench
// Figures appear as counters: throughput in MB/s with the pipeline/raw ratio,
// round-trip median and p99 in microseconds, RSS per idle session in KiB, and
// the watchers' CPU in percent of one core.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "pty/manager.hpp"
#include "pty/pty_process.hpp"
#include "pty/pty_reader.hpp"
#include "pty/session_state.hpp"
#include "shell/memory/memory_shell.hpp"

namespace {

using namespace quillpane;
using Clock = std::chrono::steady_clock;

// A shell whose events go nowhere: it only counts the text it was given. A
// waiter is woken only once what it waits for has arrived, so the sink costs
// the reader no wake-up per event.
class CountingShell : public shell::MemoryShell {
 public:
  CountingShell() : MemoryShell(std::filesystem::temp_directory_path()) {}
  Status emit(const std::string& event, const nlohmann::json& payload) override { return take(payload); }
  Status emit_to(const std::string&, const std::string&, const nlohmann::json& payload) override {
    return take(payload);
  }
  uint64_t text_bytes() const { return bytes_.load(); }
  uint64_t events() const { return events_.load(); }
  // Waits until more than `seen` events arrived.
  bool wait_events_beyond(uint64_t seen, std::chrono::milliseconds timeout) {
    return wait_for(events_wanted_, seen + 1, [&] { return events_.load() > seen; }, timeout);
  }
  // Waits until at least `total` bytes of text arrived.
  bool wait_bytes(uint64_t total, std::chrono::milliseconds timeout) {
    return wait_for(bytes_wanted_, total, [&] { return bytes_.load() >= total; }, timeout);
  }

 private:
  static constexpr uint64_t kNothing = UINT64_MAX;

  template <typename Done>
  bool wait_for(std::atomic<uint64_t>& wanted, uint64_t value, Done done, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    wanted.store(value);
    const bool arrived = cv_.wait_for(lock, timeout, done);
    wanted.store(kNothing);
    return arrived;
  }

  Status take(const nlohmann::json& payload) {
    const uint64_t bytes =
        (bytes_ += payload.is_string() ? payload.get_ref<const std::string&>().size() : 0);
    const uint64_t events = ++events_;
    if (bytes >= bytes_wanted_.load() || events >= events_wanted_.load()) {
      std::lock_guard lock(mutex_);  // the waiter is either before its check or asleep
      cv_.notify_all();
    }
    return {};
  }
  std::atomic<uint64_t> bytes_{0}, events_{0};
  std::atomic<uint64_t> bytes_wanted_{kNothing}, events_wanted_{kNothing};
  std::mutex mutex_;
  std::condition_variable cv_;
};

// Terminal-like output: ASCII lines with some multi-byte characters.
std::string sample_output() {
  std::string line = "src/pty/session.cpp:42: build \xE2\x9C\x93 ok \xE2\x86\x92 caf\xC3\xA9 \xF0\x9F\x9A\x80 done";
  std::string out;
  while (out.size() < 64 * 1024) out += line + "\r\n";
  return out;
}

// Feeds `total` bytes into the slave side from a thread of its own.
std::thread produce(int slave, const std::string& chunk, std::size_t total) {
  return std::thread([slave, &chunk, total] {
    std::size_t sent = 0;
    while (sent < total) {
      std::size_t n = std::min(chunk.size(), total - sent);
      ssize_t w = ::write(slave, chunk.data(), n);
      if (w <= 0) return;
      sent += static_cast<std::size_t>(w);
    }
  });
}

pty::PtyPair raw_pair() {
  auto pair = pty::open_pty(200, 50);
  if (!pair) throw std::runtime_error(pair.error());
  // The producer writes bytes as they are: no output processing on the way.
  termios t{};
  ::tcgetattr(pair->slave.get(), &t);
  ::cfmakeraw(&t);
  ::tcsetattr(pair->slave.get(), TCSANOW, &t);
  return std::move(pair).value();
}

double read_raw(const std::string& chunk, std::size_t total) {
  auto pair = raw_pair();
  int flags = ::fcntl(pair.master.get(), F_GETFL);
  ::fcntl(pair.master.get(), F_SETFL, flags & ~O_NONBLOCK);  // a plain blocking loop
  std::vector<char> buf(pty::READ_CHUNK_BYTES);
  const auto start = Clock::now();
  auto producer = produce(pair.slave.get(), chunk, total);
  std::size_t got = 0;
  while (got < total) {
    ssize_t n = ::read(pair.master.get(), buf.data(), buf.size());
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  producer.join();
  return seconds;
}

double read_pipeline(const std::string& chunk, std::size_t total) {
  auto pair = raw_pair();
  CountingShell sink;
  auto state = std::make_shared<pty::SessionState>(sink, "bench", std::string("main"), ::getpid());
  auto master = std::make_shared<UniqueFd>(std::move(pair.master));
  const auto start = Clock::now();
  std::thread reader(pty::pty_reader_loop, master, state);
  auto producer = produce(pair.slave.get(), chunk, total);
  while (!sink.wait_bytes(total, std::chrono::seconds(1))) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  producer.join();
  state->end();
  reader.join();
  return seconds;
}

// 1. Output throughput: the session's reader (read, scrollback, carry, decode,
// event payload to a null sink) against a raw blocking read loop of the same
// kind of terminal, interleaved in one run.
void BM_OutputThroughput(benchmark::State& st) {
  const std::string chunk = sample_output();
  const std::size_t total = 64ull << 20;
  double raw = 0, pipeline = 0;
  for (auto _ : st) {
    raw += read_raw(chunk, total);
    pipeline += read_pipeline(chunk, total);
    st.SetIterationTime(raw + pipeline);
  }
  const double mb = static_cast<double>(total) * static_cast<double>(st.iterations()) / 1e6;
  st.counters["raw_MBps"] = mb / raw;
  st.counters["pipeline_MBps"] = mb / pipeline;
  st.counters["ratio"] = raw / pipeline;
}
BENCHMARK(BM_OutputThroughput)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Login shells in a throwaway HOME, so no personal start-up file runs.
struct Sessions {
  Sessions() {
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
  }
  ~Sessions() {
    manager.reset();
    std::filesystem::remove_all(home);
  }
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("pty-bench-" + std::to_string(::getpid()));
  CountingShell sink;
  std::unique_ptr<pty::PtyManager> manager = std::make_unique<pty::PtyManager>();

  void spawn(const std::string& id, const std::string& shell_name) {
    auto status = manager->spawn(id, home.string(), 80, 24, sink, std::string("main"), shell_name);
    if (!status) throw std::runtime_error(status.error());
  }
  // Waits until no event has arrived for `quiet`.
  void settle(std::chrono::milliseconds quiet) {
    for (uint64_t seen = sink.events(); sink.wait_events_beyond(seen, quiet); seen = sink.events()) {
    }
  }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// 2. Keystroke round trip: a key written to an interactive bash (its line
// editor echoes it) until the echo's output event, alternating a letter and
// the erase key so the line stays short.
void BM_KeystrokeRoundTrip(benchmark::State& st) {
  Sessions s;
  s.spawn("keys", "bash");
  s.settle(std::chrono::milliseconds(500));
  std::vector<double> samples;
  bool letter = true;
  for (auto _ : st) {
    const uint64_t seen = s.sink.events();
    const auto start = Clock::now();
    (void)s.manager->write("keys", letter ? "a" : "\x7f");
    if (!s.sink.wait_events_beyond(seen, std::chrono::seconds(2))) {
      st.SkipWithError("no echo");
      break;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    st.SetIterationTime(samples.back() / 1e6);
    letter = !letter;
    s.settle(std::chrono::milliseconds(2));  // let the rest of the echo drain
  }
  if (!samples.empty()) {
    st.counters["median_us"] = percentile(samples, 0.5);
    st.counters["p99_us"] = percentile(samples, 0.99);
  }
}
BENCHMARK(BM_KeystrokeRoundTrip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// 3 and 4. With 100 idle login shells: the resident memory each adds to our
// process, and the CPU that their watchers (one pass per 300 ms each) use.
void BM_HundredIdleSessions(benchmark::State& st) {
  constexpr int kSessions = 100;
  for (auto _ : st) {
    Sessions s;
    s.spawn("warm-up", "/bin/sh");  // first-use costs (loggers, runtime) are not per session
    s.settle(std::chrono::milliseconds(300));
    const long before = resident_kib();
    const auto spawn_start = Clock::now();
    for (int i = 0; i < kSessions; ++i) s.spawn("idle-" + std::to_string(i), "/bin/sh");
    const double spawn_ms = std::chrono::duration<double, std::milli>(Clock::now() - spawn_start).count();
    s.settle(std::chrono::milliseconds(700));
    const long after = resident_kib();

    const double cpu_start = cpu_seconds();
    const auto wall_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu = cpu_seconds() - cpu_start;
    const double wall = std::chrono::duration<double>(Clock::now() - wall_start).count();

    st.counters["rss_KiB_per_session"] = static_cast<double>(after - before) / kSessions;
    st.counters["watchers_cpu_pct"] = 100.0 * cpu / wall;
    st.counters["spawn_ms_per_session"] = spawn_ms / kSessions;
  }
}
BENCHMARK(BM_HundredIdleSessions)->Iterations(1)->Unit(benchmark::kSecond);

// 5. Starting a program on a terminal from a process as large as the UI
// process (its heap touched, so that its page tables are real): the start
// used here, which does not copy the process, against a plain fork + exec.
std::vector<char>& large_heap() {
  static std::vector<char> heap = [] {
    std::vector<char> bytes(std::size_t{512} << 20);
    for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = 1;
    return bytes;
  }();
  return heap;
}

pid_t fork_exec_true(const std::string& terminal) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int fd = ::open(terminal.c_str(), O_RDWR);
    if (fd >= 0) ::dup2(fd, 0), ::dup2(fd, 1), ::dup2(fd, 2);
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    ::execve("/bin/true", argv, environ);
    ::_exit(127);
  }
  return pid;
}

void BM_StartOnTerminalFromALargeProcess(benchmark::State& st) {
  benchmark::DoNotOptimize(large_heap().data());
  auto pair = pty::open_pty(80, 24);
  if (!pair) throw std::runtime_error(pair.error());
  const pty::ChildCommand command{"/bin/true", {}, "/", {"PATH=/usr/bin:/bin"}};
  double spawn_ms = 0, fork_ms = 0;
  for (auto _ : st) {
    auto start = Clock::now();
    auto pid = pty::spawn_on_pty(command, pair->slave_path);
    spawn_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (pid) ::waitpid(*pid, nullptr, 0);
    start = Clock::now();
    const pid_t forked = fork_exec_true(pair->slave_path);
    fork_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (forked > 0) ::waitpid(forked, nullptr, 0);
    st.SetIterationTime((spawn_ms + fork_ms) / 1000);
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["spawn_ms"] = spawn_ms / n;
  st.counters["fork_ms"] = fork_ms / n;
  st.counters["resident_MiB"] = static_cast<double>(resident_kib()) / 1024;
}
BENCHMARK(BM_StartOnTerminalFromALargeProcess)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
