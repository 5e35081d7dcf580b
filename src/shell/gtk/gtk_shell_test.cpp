// Needs an X display (run under xvfb-run); skipped without one.
#include "shell/gtk/gtk_shell.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "pty/process_info.hpp"

namespace quillpane::shell {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// An empty DISPLAY counts as none, the same as an unset one; SetUp skips the test in both cases.
bool have_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Keeps WebKit's caches and stores out of the user's home. One fixed folder,
// reused by every run: WebKit's helper processes outlive the test process and
// would still write into a folder removed at exit.
void use_scratch_data_folders() {
  // The user id in the name gives each user a folder of their own, so that runs by two users on
  // one machine do not meet in a folder only one of them may write to.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("quillpane-gtk-shell-test-" + std::to_string(getuid()));
  // The overload with an error code does not throw, and a folder left by an earlier run is no
  // error.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Has to come before the first shell of the process: GLib looks these folders up once and
  // remembers them. The last argument replaces values the caller's environment already has.
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
}

// Runs the main loop until `done` holds or the time is up.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 4s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The blocking iteration below sleeps until some source is ready. A flag set by another thread,
  // or the deadline passing, is no source, so this timer wakes the loop about every 5 ms to look
  // again.
  guint tick = g_timeout_add(5, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
  bool ok = true;
  while (!done()) {
    // Looked at only after `done` said no, so a condition that already holds succeeds without
    // turning the loop, even with no time left.
    if (std::chrono::steady_clock::now() > deadline) {
      ok = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  // The timer's callback asks to be kept each time, so it would go on firing after the return if
  // it were not removed here.
  g_source_remove(tick);
  return ok;
}

// Serves the pages from a map held inside the returned handler. Paths are matched exactly apart
// from "/", which stands for "/index.html", so a path that still carried its query would miss. The
// error text matters: a test expects it as the body of a 404 answer.
AssetHandler pages(std::map<std::string, ServedAsset> files) {
  return [files = std::move(files)](const std::string& path) -> Result<ServedAsset> {
    auto it = files.find(path == "/" ? "/index.html" : path);
    if (it == files.end()) return err("asset not found: " + path);
    return it->second;
  };
}

// Options with just a label; a test sets what it cares about and leaves the rest at the defaults.
WindowOptions window(const std::string& label) {
  WindowOptions options;
  options.label = label;
  return options;
}

// The empty last member means no content policy, which lets the inline script of page_with run. A
// test that wants a policy builds its ServedAsset itself.
ServedAsset html(std::string body) { return {std::move(body), "text/html", std::nullopt}; }
ServedAsset script(std::string body) { return {std::move(body), "text/javascript", std::nullopt}; }

// The script goes in unescaped, so a "</script>" anywhere in `js`, even inside a string, would end
// the element early. Text that may hold one has to go through script_text first.
std::string page_with(const std::string& js) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><script>" + js +
         "</script></body></html>";
}

// A JSON text to place inside a script element: "</" would end the element.
std::string script_text(std::string json) {
  // Turns "</script>" into "<\/script>", which JSON and JavaScript read back as the same string.
  // After the insertion "<\/" takes three characters, so the search goes on at `at + 3`.
  for (size_t at = json.find("</"); at != std::string::npos; at = json.find("</", at + 3)) json.insert(at + 1, "\\");
  return json;
}

// Runs `work` on another thread while the main loop keeps turning (window
// operations from other threads wait for the main thread).
void off_main(std::function<void()> work) {
  // The flag is set as the last act of the thread, and both it and `work` are used by reference:
  // the join before returning keeps them alive long enough. The loop has to turn before the join,
  // because a window operation inside `work` waits for this thread to carry it out.
  std::atomic<bool> done = false;
  std::thread thread([&] {
    work();
    done = true;
  });
  pump_until([&] { return done.load(); });
  thread.join();
}

// A shell whose command handler records every "report" call of the pages.
class GtkShellTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so no shell is built without a display. The
  // folders are set here because the body's first step is usually start(), which builds the shell.
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "no DISPLAY";
    use_scratch_data_folders();
  }

  // Shells made so far in this process.
  static inline int shells_started = 0;

  // Builds the shell and installs the one command handler, to be done before a window is created.
  // "report" calls end up in reports_; other commands go to `extra`. Without `extra` the handler
  // returns false, meaning that nobody knows the command, and the page's call is rejected.
  void start(std::map<std::string, ServedAsset> files, CommandHandler extra = nullptr) {
    // The framing test reads this count to learn whether GDK has been started in this process
    // before.
    ++shells_started;
    GtkShellOptions options;
    options.identifier = "com.example.shelltest";
    options.asset_handler = pages(std::move(files));
    options.app_name = "ShellTest";
    options.app_version = "0.1.0";
    // The new shell is built before the assignment lets go of an old one. A test that starts
    // several in a row therefore resets shell_ in between.
    shell_ = std::make_unique<GtkShell>(std::move(options));
    shell_->set_command_handler([this, extra](Invocation call) {
      if (call.command == "report") {
        reports_.push_back({call.window, call.args});
        // Pages wait for this answer before they go on: one navigates away after its report,
        // another releases a held event.
        call.responder->resolve_null();
        return true;
      }
      return extra ? extra(std::move(call)) : false;
    });
  }

  // The first report of a window, waiting for it.
  nlohmann::json report_from(const std::string& label, size_t index = 0, std::chrono::milliseconds limit = 4s) {
    // `index` counts the reports of this one window from 0, since the start of the test and not
    // since the last call. With reports from main, group-2 and main, index 1 for "main" is the
    // third entry.
    auto count = [&] {
      size_t n = 0;
      for (auto& [window, args] : reports_) n += window == label;
      return n;
    };
    // A timeout is recorded as a failure but does not end the test. The null returned below then
    // gives null for a key looked up in it, so the caller's comparison fails too instead of
    // throwing.
    EXPECT_TRUE(pump_until([&] { return count() > index; }, limit)) << "no report from " << label;
    size_t n = 0;
    // The counter moves only on entries of this window, because && stops before n++ on the others.
    for (auto& [window, args] : reports_)
      if (window == label && n++ == index) return args;
    return nullptr;
  }

  // Opens "main" titled `title` (for xdotool to find) and waits for the
  // page's {ready: true} report.
  void open_titled(const std::string& title) {
    WindowOptions options = window("main");
    options.title = title;
    // A failed ASSERT leaves this helper only; the calling test carries on after it.
    ASSERT_TRUE(shell_->create_window(options).ok());
    ASSERT_EQ(report_from("main")["ready"], true);
  }

  // Runs `keys` (an xdotool command line, or several joined by the shell)
  // on its own thread once the window titled `title` has the focus: there
  // is no window manager under Xvfb to give it.
  void press_in(const std::string& title, const std::string& keys) {
    // The command blocks until xdotool is done, while the window can take the focus and the keys
    // only if the main loop turns, hence a thread. The strings are copied because the caller's may
    // be gone by then. The anchors around the title keep a window with a longer title from
    // matching.
    threads_.emplace_back([title, keys] {
      const std::string command = "id=$(xdotool search --name '^" + title +
                                  "$' | head -1) && xdotool windowfocus --sync $id && " + keys;
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    });
  }

  std::unique_ptr<GtkShell> shell_;
  // Window label and arguments of each "report" call, in order of arrival; report_from finds its
  // entry by position, so entries are not removed during a test.
  std::vector<std::pair<std::string, nlohmann::json>> reports_;
  // Destroying a thread that was not joined ends the process. Tests put their threads here and
  // leave the joining to TearDown, which runs while shell_ still exists.
  std::vector<std::thread> threads_;

  void TearDown() override {
    for (auto& t : threads_) t.join();
  }
};

// Under Xvfb the GL is Mesa's software rasterizer (or none): the views draw
// without compositing and tell the page so.
TEST_F(GtkShellTest, PagesOnASoftwareGlLearnTheyDrawWithoutCompositing) {
  // The page reads the value in its first script, so the bridge object has to carry it before the
  // page's own code runs.
  start({{"/index.html", html(page_with("__SHELL__.invoke('report', { rendering: __SHELL__.rendering });"))}});
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  EXPECT_EQ(report_from("main")["rendering"], "software");
}

TEST_F(GtkShellTest, PageCallsResolveRejectAndNameTheirWindow) {
  // Each call is awaited before the next and its outcome stored in `out`, so a single report shows
  // them all. Then the page leaves for a document the application did not serve, to show that the
  // bridge refuses calls from there.
  const std::string js = R"(
    (async () => {
      const out = { label: window.__SHELL__.label };
      out.echo = await __SHELL__.invoke('echo', { a: 1, s: 'é' });
      try { await __SHELL__.invoke('x'); } catch (e) { out.unknownType = typeof e; out.unknown = e; }
      try { await __SHELL__.invoke('fail'); } catch (e) { out.fail = e; }
      out.nothing = await __SHELL__.invoke('nothing');
      out.later = await __SHELL__.invoke('later', { n: 41 });
      try { await __SHELL__.invoke('dropped'); } catch (e) { out.droppedType = typeof e; }
      out.src = __SHELL__.convertFileSrc('/tmp/a b/c.png');
      await __SHELL__.invoke('report', out);
      location.href = OUTSIDE;  // a page the application does not serve
    })();)";
  // The outside page brings its own call's outcome back in the address. It is
  // a blob: page: local files (asset:) may not run script at all.
  const std::string outside = R"(<!doctype html><script>
    __SHELL__.invoke('echo', {}).then(() => 'answered', (e) => e).then((result) => {
      location.href = 'app://localhost/back?' + encodeURIComponent(result);
    });</script>)";
  // The outcome comes back as the query: slice(1) drops the "?" and the decoding undoes what the
  // outside page encoded.
  const std::string back = page_with("__SHELL__.invoke('report', { outside: decodeURIComponent(location.search.slice(1)) });");
  std::vector<std::string> callers;
  start({{"/index.html",
          html(page_with("const OUTSIDE = URL.createObjectURL(new Blob([" +
                         script_text(nlohmann::json(outside).dump()) + "], {type: 'text/html'}));" + js))},
         {"/back", html(back)}},
        [&](Invocation call) {
          // Noted before the command is looked at, so unknown commands count too. "report" does
          // not show up here, since start() takes it first.
          callers.push_back(call.window);
          if (call.command == "echo") call.responder->resolve(call.args);
          else if (call.command == "fail") call.responder->reject("boom: it failed");
          else if (call.command == "nothing") call.responder->resolve_null();
          else if (call.command == "later")
            threads_.emplace_back([call] {  // answered from another thread
              // The pause makes it likely that the handler has returned before the answer comes.
              // The thread has its own copy of the call, so the responder is still there.
              std::this_thread::sleep_for(5ms);
              call.responder->resolve(nlohmann::json(call.args["n"].get<int>() + 1));
              call.responder->reject("a second answer is ignored");
            });
          else if (call.command == "dropped") return true;  // never answered
          else return false;
          return true;
        });
  ASSERT_TRUE(shell_->create_window(window("main")).ok());

  auto out = report_from("main");
  EXPECT_EQ(out["label"], "main");
  EXPECT_EQ(out["echo"], (nlohmann::json{{"a", 1}, {"s", "é"}}));
  EXPECT_EQ(out["unknownType"], "string");
  EXPECT_EQ(out["unknown"], "Command x not found");
  EXPECT_EQ(out["fail"], "boom: it failed");
  EXPECT_TRUE(out["nothing"].is_null());
  // The page sent n = 41 and the thread answered 41 + 1; the rejection after it must not change
  // the outcome.
  EXPECT_EQ(out["later"], 42);
  EXPECT_EQ(out["droppedType"], "string");
  // The whole path is encoded as one piece, slashes included: "/" becomes %2F and the space %20.
  EXPECT_EQ(out["src"], "asset://localhost/%2Ftmp%2Fa%20b%2Fc.png");
  for (const auto& caller : callers) EXPECT_EQ(caller, "main");

  // Six by now: echo, x, fail, nothing, later and dropped. Taken before the outside page's answer
  // is waited for, so an equal count afterwards shows that its call was refused before it reached
  // the handler.
  const size_t calls = callers.size();
  EXPECT_EQ(report_from("main", 1)["outside"], "Command echo is not allowed from this page");
  EXPECT_EQ(callers.size(), calls);  // the handler never saw the outside call
}

TEST_F(GtkShellTest, EventsArriveInOrderOneBatchPerTurnAndOnlyWhereAddressed) {
  // Counts script tasks: handlers of one batch run with no microtask
  // checkpoint in between.
  const std::string js = R"(
    const seen = [], hellos = [];
    let batches = 0, open = false, target, once = 0, removed = 0;
    const done = () => hellos.length === 2 &&
        __SHELL__.invoke('report', { seen, batches, hellos, target: target ?? null, once, removed });
    let stop;
    __SHELL__.listen('tick', () => { once++; stop(); }).then((unlisten) => { stop = unlisten; });
    const dropped = () => removed++;
    __SHELL__.listen('tick', dropped).then(() => __SHELL__.unlisten('tick', dropped));
    __SHELL__.listen('hello', (e) => { hellos.push(e.payload.from); done(); }).then(() =>
    __SHELL__.listen('tick', (e) => {
      if (!open) { open = true; batches++; queueMicrotask(() => { open = false; }); }
      seen.push(e.payload);
      if (e.payload === 'end') {
        target = e.windowLabel;
        __SHELL__.emit('hello', { from: __SHELL__.label });
      }
    })).then(() => __SHELL__.invoke('report', { ready: true }));)";
  start({{"/index.html", html(page_with(js))}});
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  ASSERT_TRUE(shell_->create_window(window("group-2")).ok());
  EXPECT_EQ(shell_->window_labels(), (std::vector<std::string>{"main", "group-2"}));
  // A page reports ready only once its last listener is registered. Emitting earlier could lose
  // the first events and spoil the exact lists compared below.
  ASSERT_EQ(report_from("main")["ready"], true);
  ASSERT_EQ(report_from("group-2")["ready"], true);

  // Emitted from another thread while the main loop is not turning.
  std::thread([this] {
    // The thread is joined before the main loop turns again, so all 1003 events are waiting when
    // delivery starts; that is what makes a single batch possible. Of the numbers, 100 go to main
    // only, 100 to group-2 only and 800 to both.
    for (int i = 0; i < 1000; ++i) {
      if (i % 10 == 0) (void)shell_->emit_to("main", "tick", i);
      else if (i % 10 == 5) (void)shell_->emit_to("group-2", "tick", i);
      else (void)shell_->emit("tick", i);
    }
    (void)shell_->emit_to("nobody", "tick", -1);
    (void)shell_->emit("other", -2);
    (void)shell_->emit("tick", "end");
  }).join();

  // Index 1, because the ready report was index 0. This report is sent once the page has heard a
  // hello from both windows.
  for (const std::string label : {"main", "group-2"}) {
    auto out = report_from(label, 1);
    std::vector<nlohmann::json> expected;
    // Main must miss 5, 15, 25 and so on, group-2 must miss 0, 10, 20 and so on: 900 numbers each,
    // then "end". The events for "nobody" and "other" would show up as extra entries.
    for (int i = 0; i < 1000; ++i)
      if (i % 10 != (label == "main" ? 5 : 0)) expected.emplace_back(i);
    expected.emplace_back("end");
    EXPECT_EQ(out["seen"], nlohmann::json(expected)) << label;
    // The page opens a batch at its first tick and closes it in a microtask, which cannot run
    // until the current script has finished. Delivery by one script per event would count about
    // 900 batches.
    EXPECT_EQ(out["batches"], 1) << label;
    // "end" went to every window, so it names no target; a label here would mean it had been sent
    // as an addressed event.
    EXPECT_TRUE(out["target"].is_null()) << label;
    EXPECT_EQ(out["once"], 1) << label;     // unlistened inside its first event
    EXPECT_EQ(out["removed"], 0) << label;  // unlistened before any event
    // Page emits reach every window, the sender included.
    auto hellos = out["hellos"].get<std::vector<std::string>>();
    // Which page reaches "end" first is not fixed, so the order of the two hellos is not either.
    std::sort(hellos.begin(), hellos.end());
    EXPECT_EQ(hellos, (std::vector<std::string>{"group-2", "main"})) << label;
  }
}

TEST_F(GtkShellTest, PayloadsArriveAsSentWhateverTheirCharactersAndSize) {
  const std::string js = R"(
    const seen = [];
    __SHELL__.listen('text', (e) => {
      seen.push(e.payload);
      if (e.payload === 'end') __SHELL__.invoke('report', { seen });
    }).then(() => __SHELL__.invoke('report', { ready: true }));)";
  start({{"/index.html", html(page_with(js))}});
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  ASSERT_EQ(report_from("main")["ready"], true);

  // Sent, and as the page gets it.
  const std::vector<std::pair<nlohmann::json, nlohmann::json>> cases = {
      {"quotes \" ' ` and a backslash \\ and ${template}", "quotes \" ' ` and a backslash \\ and ${template}"},
      {"controls \x1b[31mred\x1b[0m \r\n\t\x07 and a NUL \x00 inside"s,
       "controls \x1b[31mred\x1b[0m \r\n\t\x07 and a NUL \x00 inside"s},
      {"separators \u2028 \u2029 in text", "separators \u2028 \u2029 in text"},
      {"non-ASCII: \u00e9\u00fc \u4e2d\u6587 \U0001F600", "non-ASCII: \u00e9\u00fc \u4e2d\u6587 \U0001F600"},
      {"broken \xC3( bytes", "broken \uFFFD( bytes"},
      {"</script><!-- a tag -->", "</script><!-- a tag -->"},
      {"null", "null"},
      {"[1,\"two\"]", "[1,\"two\"]"},
      {"", ""},
      {std::string(3u << 20, 'x'), std::string(3u << 20, 'x')},  // more than one delivery takes
      {nlohmann::json{{"nested", {1, 2.5, nullptr, true}}}, nlohmann::json{{"nested", {1, 2.5, nullptr, true}}}},
      {"end", "end"},
  };
  // Every other one goes to every window: both forms of an event on its way.
  nlohmann::json expected = nlohmann::json::array();
  // Even positions are addressed to main, odd ones go to every window. "end" stands at 11 and so
  // takes the second way; as the page reports on its arrival, the comparison also shows that the
  // two kinds do not overtake each other.
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [sent, received] = cases[i];
    (void)(i % 2 ? shell_->emit("text", sent) : shell_->emit_to("main", "text", sent));
    // Differs from what was sent in one case: the lone byte C3 is no valid UTF-8 and arrives as
    // U+FFFD, with the bracket after it intact.
    expected.push_back(received);
  }
  // More time than usual, as one payload is 3 MiB (3 << 20 = 3145728 characters).
  EXPECT_EQ(report_from("main", 1, 10s)["seen"], expected);
}

TEST_F(GtkShellTest, AHeldEventHoldsBackOnlyItselfAndWhatGoesToEveryWindowAfterIt) {
  // "flood" 1 asks to wait until "echo" b came; events to every window keep
  // their place behind it, events to this window go ahead.
  const std::string js = R"(
    const seen = [];
    let release;
    __SHELL__.listen('flood', (e) => {
      seen.push('flood ' + e.payload);
      if (e.payload !== 1) return undefined;
      __SHELL__.invoke('report', { held: true });
      return new Promise((resolve) => { release = resolve; });
    }).then(() => __SHELL__.listen('echo', (e) => {
      seen.push('echo ' + e.payload);
      if (e.payload === 'b') __SHELL__.invoke('report', { seen }).then(() => release());
    })).then(() => __SHELL__.listen('exit', () => {
      seen.push('exit');
      __SHELL__.invoke('report', { seen });
    })).then(() => __SHELL__.invoke('report', { ready: true }));)";
  start({{"/index.html", html(page_with(js))}});
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  ASSERT_EQ(report_from("main")["ready"], true);

  (void)shell_->emit_to("main", "flood", 1);
  // Waits until the page really holds the first event; what is sent next has to meet the hold
  // already in place. The page's reports are ready (0), held (1), the list at "echo b" (2) and the
  // list at "exit" (3).
  ASSERT_EQ(report_from("main", 1)["held"], true);
  // Its producer stops at once, whatever its bytes.
  EXPECT_TRUE(pump_until(
      [&] { return shell_->pending_event_bytes("main", "flood") == std::numeric_limits<size_t>::max(); }));
  (void)shell_->emit_to("main", "flood", 2);
  (void)shell_->emit_to("main", "echo", "a");
  (void)shell_->emit("exit", nullptr);
  (void)shell_->emit_to("main", "echo", "b");

  // "flood 2" is addressed to this window but belongs to the held event, and "exit" goes to every
  // window, so both wait. The two echoes pass them, although "echo b" was sent after "exit".
  EXPECT_EQ(report_from("main", 2)["seen"], nlohmann::json({"flood 1", "echo a", "echo b"}));
  // The page lets go once its report about "echo b" is answered; the waiting events then follow in
  // the order they were sent.
  EXPECT_EQ(report_from("main", 3)["seen"],
            nlohmann::json({"flood 1", "echo a", "echo b", "flood 2", "exit"}));
  // With the hold over and both floods delivered, the count falls from the largest value to zero,
  // and a producer may go on.
  EXPECT_TRUE(pump_until([&] { return shell_->pending_event_bytes("main", "flood") == 0; }));
}

TEST_F(GtkShellTest, WindowOperationsUsePhysicalPixels) {
  start({{"/index.html", html("<!doctype html><p>window</p>")}});
  std::vector<WindowEvent> events;
  shell_->set_window_event_handler([&](const WindowEvent& e) { events.push_back(e); });
  WindowOptions options = window("w");
  // Sizes in the options are logical, the position is physical: at scale 2 the window is 600 by
  // 400 pixels and still sits at 60, 40.
  options.inner_size = {300, 200};
  options.min_inner_size = LogicalSize{120, 100};
  options.position = PhysicalPosition{60, 40};
  // Without a frame the outer and the inner size are the same, which the checks below rely on when
  // they set one and read the other.
  options.decorations = false;
  ASSERT_TRUE(shell_->create_window(options).ok());
  // The label identifies a window in each call, so a second window with the same one is refused,
  // with an error that names it.
  auto dup = shell_->create_window(window("w"));
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.error(), "a window with label w already exists");

  const int scale = static_cast<int>(*shell_->scale_factor("w"));
  // The X server applies size and place some time after the call returned, so geometry is polled
  // for. The ok() tests come first because a failed result has no value to read.
  ASSERT_TRUE(pump_until([&] {
    auto size = shell_->inner_size("w");
    auto position = shell_->outer_position("w");
    return size.ok() && *size == PhysicalSize{300u * scale, 200u * scale} && position.ok() &&
           *position == PhysicalPosition{60, 40};
  })) << "scale " << scale;

  // The same operations from another thread, where they have to be handed to the main thread and
  // waited for.
  off_main([&] {
    EXPECT_TRUE(shell_->set_position("w", {200, 120}).ok());
    EXPECT_TRUE(shell_->set_outer_size("w", {400u * scale, 260u * scale}).ok());
  });
  EXPECT_TRUE(pump_until([&] {
    auto size = shell_->outer_size("w");
    auto position = shell_->outer_position("w");
    return size.ok() && *size == PhysicalSize{400u * scale, 260u * scale} && position.ok() &&
           *position == PhysicalPosition{200, 120};
  }));
  // Outer sizes below the minimum are clamped by the size hints.
  EXPECT_TRUE(shell_->set_outer_size("w", {10, 10}).ok());
  EXPECT_TRUE(pump_until([&] {
    return *shell_->inner_size("w") == PhysicalSize{120u * scale, 100u * scale};
  }));

  EXPECT_TRUE(shell_->hide("w").ok());
  EXPECT_EQ(*shell_->is_visible("w"), false);
  EXPECT_EQ(*shell_->outer_position("w"), (PhysicalPosition{200, 120}));  // kept while hidden
  // A move made while hidden must not be lost: the window has to turn up at the new place once it
  // is shown.
  EXPECT_TRUE(shell_->set_position("w", {30, 20}).ok());
  EXPECT_TRUE(shell_->show("w").ok());
  EXPECT_TRUE(pump_until([&] { return *shell_->outer_position("w") == PhysicalPosition{30, 20}; }));

  auto has = [&](WindowEventKind kind) {
    for (auto& e : events)
      if (e.label == "w" && e.kind == kind) return true;
    return false;
  };
  // Configure notices arrive after the geometry reads settle: wait for them.
  EXPECT_TRUE(pump_until([&] { return has(WindowEventKind::Moved); }));
  EXPECT_TRUE(pump_until([&] { return has(WindowEventKind::Resized); }));

  EXPECT_TRUE(shell_->destroy_window("w").ok());
  // Looked at without turning the loop, so the event has to be reported before destroy_window
  // returns.
  EXPECT_TRUE(has(WindowEventKind::Destroyed));
  EXPECT_FALSE(shell_->window_exists("w"));
  // After the window is gone its label gives an ordinary error, the same for an action and for a
  // query.
  EXPECT_EQ(shell_->show("w").error(), no_window_error("w"));
  EXPECT_EQ(shell_->outer_size("w").error(), no_window_error("w"));

  auto monitors = shell_->monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_GT(monitors[0].size.width, 0u);
  EXPECT_EQ(monitors[0].scale_factor, scale);
  EXPECT_TRUE(shell_->cursor_position().has_value());
}

// GDK reads GDK_SCALE once per process: the check runs in a child process.
TEST_F(GtkShellTest, ScaleTwoDoublesPhysicalPixels) {
  const char* scale = std::getenv("GDK_SCALE");
  // The child started below comes in here and does the real checks; the parent goes past this
  // block and judges the child's result. A run that has the variable set already needs no child.
  if (scale && std::string(scale) == "2") {
    start({{"/index.html", html("<!doctype html><p>scaled</p>")}});
    WindowOptions options = window("s");
    // 200 by 100 logical pixels must read as 400 by 200. The position is physical from the start
    // and stays 80, 60; scaled by mistake it would read 160, 120.
    options.inner_size = {200, 100};
    options.position = PhysicalPosition{80, 60};
    options.decorations = false;
    ASSERT_TRUE(shell_->create_window(options).ok());
    EXPECT_EQ(*shell_->scale_factor("s"), 2.0);
    EXPECT_TRUE(pump_until([&] {
      return *shell_->inner_size("s") == PhysicalSize{400, 200} &&
             *shell_->outer_position("s") == PhysicalPosition{80, 60};
    })) << shell_->inner_size("s")->width << "x" << shell_->inner_size("s")->height << " at "
        << shell_->outer_position("s")->x << "," << shell_->outer_position("s")->y;
    EXPECT_EQ(shell_->monitors().at(0).scale_factor, 2.0);
    return;
  }
  gchar* out = nullptr;
  gint status = 0;
  std::string filter = "--gtest_filter=GtkShellTest.ScaleTwoDoublesPhysicalPixels";
  // The link leads the spawned process to this same test binary, and the filter narrows it to this
  // test. The arguments point into `filter`, which has to live until the call is over.
  gchar* argv[] = {const_cast<gchar*>("/proc/self/exe"), filter.data(), nullptr};
  // Works on a copy of the environment, so this process and the tests after it keep their scale.
  // The returned list replaces the one passed in and is freed once, below.
  gchar** envp = g_environ_setenv(g_get_environ(), "GDK_SCALE", "2", TRUE);
  GError* error = nullptr;
  ASSERT_TRUE(g_spawn_sync(nullptr, argv, envp, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out,
                           nullptr, &status, &error));
  g_strfreev(envp);
  // The output may be null, from which a string must not be built.
  std::string output = out ? out : "";
  g_free(out);
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << output;
  // A skipped test also ends with status 0 but is counted as "0 tests", so the exit status alone
  // would not show that the checks ran.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST_F(GtkShellTest, ServesSchemesWithPolicyAndErrors) {
  // The space and the é in the name have to survive the encoding in convertFileSrc and the
  // decoding on the native side.
  const std::string file = (std::filesystem::temp_directory_path() / "gtk shell test é.txt").string();
  // The unnamed stream is closed at the end of the statement, so the text is in the file before a
  // page asks for it.
  std::ofstream(file) << "file text";
  const std::string js = R"(
    (async () => {
      const out = { inlineRan: window.inlineRan === true, shell: typeof window.__SHELL__ };
      const get = async (url) => {
        try { const r = await fetch(url); return [r.status, await r.text()]; }
        catch (e) { return ['failed', String(e)]; }
      };
      out.file = await get(__SHELL__.convertFileSrc(FILE));
      out.badPath = await get('asset://localhost/%zz');
      out.missingFile = (await get(__SHELL__.convertFileSrc('/nonexistent/x.txt')))[0];
      out.missingAsset = await get('/missing.js');
      await __SHELL__.invoke('report', out);
    })();)";
  // The policy allows scripts from the application itself but no inline ones, and lets fetch reach
  // the two schemes. The inline script is there to be blocked; /main.js has to run to report it.
  ServedAsset index{R"(<!doctype html><meta charset="utf-8"><script>window.inlineRan = true;</script>
                       <script src="/main.js"></script>)",
                    "text/html", "default-src 'self'; connect-src app: asset:"};
  start({{"/index.html", index},
         {"/main.js", script("const FILE = " + nlohmann::json(file).dump() + ";" + js)}});
  WindowOptions options = window("main");
  // A window may open with a query; it must not keep the index page from being found.
  options.url = "/?project=x";
  ASSERT_TRUE(shell_->create_window(options).ok());
  auto out = report_from("main");
  // The page reports after its last fetch, so the file is no longer needed.
  std::filesystem::remove(file);
  EXPECT_EQ(out["inlineRan"], false);  // the policy header applies
  EXPECT_EQ(out["shell"], "object");   // the bridge is injected despite it
  EXPECT_EQ(out["file"], (nlohmann::json{200, "file text"}));
  // "%zz" holds no hexadecimal digits. It must be answered as an error that quotes the path, not
  // be taken as a file name.
  EXPECT_EQ(out["badPath"], (nlohmann::json{404, "asset protocol path \"%zz\" is not valid: invalid percent-encoding"}));
  EXPECT_EQ(out["missingFile"], 404);
  EXPECT_EQ(out["missingAsset"], (nlohmann::json{404, "asset not found: /missing.js"}));
}

TEST_F(GtkShellTest, LocalFilesNeitherBlockTheWindowNorRunScript) {
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the six
  // X.
  char pattern[] = "/tmp/quillpane-assets-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string pipe = folder + "/pipe.png";
  // Opening a pipe to read normally blocks until somebody opens it to write, and nobody does here.
  // Together with the endless /dev/zero it shows that the kind of file is checked before its
  // content is read.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string page = folder + "/page.html";
  std::ofstream(page) << "<!doctype html><script>parent.postMessage('asset page ran', '*')</script>";
  const std::string js = R"(
    (async () => {
      const out = {};
      const get = async (url) => {
        try { const r = await fetch(url); return [r.status, await r.text()]; }
        catch (e) { return ['failed', String(e)]; }
      };
      out.pipe = await get(__SHELL__.convertFileSrc(PIPE));
      out.device = await get(__SHELL__.convertFileSrc('/dev/zero'));
      // A frame's message proves frames may script; the local page's must not.
      const frameSays = (setup) => new Promise((resolve) => {
        const frame = document.createElement('iframe');
        const timer = setTimeout(() => resolve('nothing'), 1500);
        window.addEventListener('message', function on(e) {
          if (e.source !== frame.contentWindow) return;
          window.removeEventListener('message', on);
          clearTimeout(timer);
          resolve(e.data);
        });
        setup(frame);
        document.body.appendChild(frame);
      });
      out.control = await frameSays((f) => { f.srcdoc = "<script>parent.postMessage('control ran', '*')<\/script>"; });
      out.asset = await frameSays((f) => { f.src = __SHELL__.convertFileSrc(PAGE); });
      await __SHELL__.invoke('report', out);
    })();)";
  start({{"/index.html", html(R"(<!doctype html><body><script src="/main.js"></script></body>)")},
         {"/main.js", script("const PIPE = " + nlohmann::json(pipe).dump() + "; const PAGE = " +
                             nlohmann::json(page).dump() + ";" + js)}});
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  // The frame with the local page is expected to stay silent, so the script waits out its full 1.5
  // s before reporting.
  auto out = report_from("main", 0, 15s);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(out["pipe"], (nlohmann::json{404, "Not a regular file: " + pipe}));
  EXPECT_EQ(out["device"], (nlohmann::json{404, "Not a regular file: /dev/zero"}));
  EXPECT_EQ(out["control"], "control ran");
  EXPECT_EQ(out["asset"], "nothing");
}

TEST_F(GtkShellTest, RequestExitWarnsFirstThenClosesEverything) {
  start({{"/index.html", html("<!doctype html>")}});
  std::vector<std::string> order;
  shell_->set_exit_requested_handler([&] {
    // The count shows when the handler runs: 2 means that both windows are still open, the hidden
    // one included.
    order.push_back("exit requested, windows: " + std::to_string(shell_->window_labels().size()));
  });
  shell_->set_window_event_handler([&](const WindowEvent& e) {
    if (e.kind == WindowEventKind::Destroyed) order.push_back("destroyed " + e.label);
  });
  int code = shell_->run([&] {
    order.push_back("ready");
    ASSERT_TRUE(shell_->create_window(window("a")).ok());
    WindowOptions hidden = window("b");
    // A window that was not shown must be counted and destroyed like the others.
    hidden.visible = false;
    ASSERT_TRUE(shell_->create_window(hidden).ok());
    // Asked from another thread, as run() keeps the main one busy. The first code, 7, is what
    // run() has to return.
    threads_.emplace_back([this] {
      shell_->request_exit(7);
      shell_->request_exit(9);  // only the first counts
    });
  });
  EXPECT_EQ(code, 7);
  // The warning comes before the first window goes, and the windows go in the order they were
  // created.
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "exit requested, windows: 2", "destroyed a",
                                             "destroyed b"}));
  // After the loop ended, calls from other threads fail instead of waiting.
  std::thread([this] {  // the loop no longer turns: nothing may wait for it
    EXPECT_FALSE(shell_->create_window(window("late")).ok());
    EXPECT_TRUE(shell_->window_labels().empty());
  }).join();
}

// Terminal programs inherit the environment: choosing X11 must not leave a
// GDK_BACKEND there.
TEST_F(GtkShellTest, ChoosesX11WithoutChangingTheEnvironment) {
  if (std::getenv("GDK_BACKEND")) GTEST_SKIP() << "GDK_BACKEND is set for this run";
  // Building the shell is what initialises GTK, so the display exists from here on, without a
  // window.
  start({{"/index.html", html("<!doctype html><p>x</p>")}});
  EXPECT_EQ(std::getenv("GDK_BACKEND"), nullptr);
  // The type's name tells which backend GDK chose, here without the variable that would normally
  // force it.
  EXPECT_STREQ(G_OBJECT_TYPE_NAME(gdk_display_get_default()), "GdkX11Display");
}

TEST_F(GtkShellTest, SuperKeyReportsAsMeta) {
  gchar* xdotool = g_find_program_in_path("xdotool");
  if (!xdotool) GTEST_SKIP() << "xdotool not installed";
  g_free(xdotool);
  const std::string js = R"(
    const keys = [];
    addEventListener('keydown', (e) => {
      if (e.key === 'k' || e.key === 'j') keys.push([e.key, e.metaKey, e.getModifierState('Meta')]);
      if (e.key === 'j') __SHELL__.invoke('report', { keys });
    });
    __SHELL__.invoke('report', { ready: true });)";
  start({{"/index.html", html(page_with(js))}});
  open_titled("super-key-test");
  // The second key comes without the modifier: it triggers the report and shows that the Super
  // state ends with the release.
  press_in("super-key-test", "xdotool key super+k j");
  auto out = report_from("main", 1);
  // Three values to an entry make this an array of arrays; the library would read entries of a
  // string and one value as an object.
  EXPECT_EQ(out["keys"], (nlohmann::json{{"k", true, true}, {"j", false, false}}));
}


// For tests that drive the display with outside tools: they skip when the tool is not on the PATH.
// The path itself is of no interest and is freed at once.
bool have_program(const char* name) {
  gchar* path = g_find_program_in_path(name);
  g_free(path);
  return path != nullptr;
}

// The edit keys reach the web view's editing commands unless the page takes
// them; key events made up by a page never do.
TEST_F(GtkShellTest, EditKeysCopyAndPasteUnlessThePageTakesThem) {
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool not installed";
  // Plain letters work as remote control: each moves the focus or changes a field and is kept from
  // being typed. Keys with Meta or Ctrl are left alone, except for the paste the page claims after
  // step l.
  const std::string js = R"(
    document.body.innerHTML = '<textarea id="a">alpha</textarea><textarea id="b"></textarea>' +
        '<textarea id="c"></textarea><textarea id="d"></textarea>';
    const [a, b, c, d] = ['a', 'b', 'c', 'd'].map((id) => document.getElementById(id));
    let claimPaste = false;
    const steps = {
      j: () => b.focus(),
      m: () => { a.value = 'beta'; a.focus(); a.select(); },
      n: () => d.focus(),
      l: () => {
        c.focus();
        c.dispatchEvent(new KeyboardEvent('keydown', { key: 'v', metaKey: true, bubbles: true }));
        claimPaste = true;
      },
      k: () => __SHELL__.invoke('report', { b: b.value, c: c.value, d: d.value }),
    };
    addEventListener('keydown', (e) => {
      if (claimPaste && e.metaKey && e.key === 'v') e.preventDefault();
      if (!e.metaKey && !e.ctrlKey && steps[e.key]) { e.preventDefault(); steps[e.key](); }
    });
    a.focus();
    a.select();
    __SHELL__.invoke('report', { ready: true });)";
  start({{"/index.html", html(page_with(js))}});
  open_titled("edit-keys-test");
  // Each editing command runs after a trip to the native side: pause before
  // the page moves the focus.
  press_in("edit-keys-test",
           "for k in super+c j super+v m ctrl+shift+c n super+v l super+v k; do xdotool key $k; sleep 0.5; done");
  // "alpha" is copied with Super and pasted into b, "beta" with Ctrl+Shift+C and pasted into d. c
  // stays empty twice over: the made-up key event must not paste, and the real one is claimed by
  // the page. Nine pauses of 0.5 s come before the report, more than the usual 4 s limit.
  EXPECT_EQ(report_from("main", 1, 15s), (nlohmann::json{{"b", "alpha"}, {"c", ""}, {"d", "beta"}}));
}

// Quitting from the keyboard or by a signal warns the exit handler while
// every window still exists.
TEST_F(GtkShellTest, QuitShortcutRequestsExitWithTheWindowsOpen) {
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool not installed";
  start({{"/index.html", html(page_with("__SHELL__.invoke('report', { ready: true });"))}});
  std::vector<std::string> order;
  shell_->set_exit_requested_handler(
      [&] { order.push_back("exit requested, windows: " + std::to_string(shell_->window_labels().size())); });
  shell_->set_window_event_handler([&](const WindowEvent& e) {
    if (e.kind == WindowEventKind::Destroyed) order.push_back("destroyed " + e.label);
  });
  int code = shell_->run([&] {
    // Runs inside the shell's own loop and turns it further while waiting for the page, so the
    // window is ready before the keys are sent.
    open_titled("quit-shortcut-test");
    // A second window, to show that the shortcut ends the whole application and not just the
    // window with the focus.
    ASSERT_TRUE(shell_->create_window(window("project-a-1")).ok());
    press_in("quit-shortcut-test", "xdotool key ctrl+shift+q");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"exit requested, windows: 2", "destroyed main", "destroyed project-a-1"}));
}

// Pages read the primary selection (a middle click's paste carries the
// clipboard's text instead).
TEST_F(GtkShellTest, PagesReadThePrimarySelection) {
  start({{"/index.html",
          html(page_with("__SHELL__.readPrimarySelection().then((text) => __SHELL__.invoke('report', { text }));"))}});
  // Comes after start(), as the clipboard needs GTK initialised. This process owns both selections
  // and answers requests for them from its main loop.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), "selected words", -1);
  // A different text here, so that reading the wrong selection shows in the result.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "copied words", -1);
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  EXPECT_EQ(report_from("main")["text"], "selected words");
}

// The web processes among this process's descendants.
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  // Used as a stack of processes still to look at. The whole tree is walked, not just the direct
  // children, since WebKit may start its processes through a helper.
  std::vector<pid_t> next = pty::child_pids(::getpid());
  while (!next.empty()) {
    const pid_t pid = next.back();
    next.pop_back();
    // Linux keeps 15 characters of a process name, so "WebKitWebProcess" appears without its last
    // letter. A process that ended meanwhile has no name and counts as no match.
    if (pty::process_name(pid).value_or("").starts_with("WebKitWebProces")) found.push_back(pid);
    for (pid_t child : pty::child_pids(pid)) next.push_back(child);
  }
  return found;
}

// A page whose web process died comes back by itself, a few times; one that
// keeps dying gets an error page.
TEST_F(GtkShellTest, APageWhoseProcessDiedIsReloaded) {
  start({{"/index.html", html(page_with("__SHELL__.invoke('report', { ready: true });"))}});
  ASSERT_TRUE(shell_->create_window(window("main")).ok());
  ASSERT_EQ(report_from("main")["ready"], true);
  auto kill_pages = [] {
    // Looked up anew for each round, because the process that replaces a killed one has a
    // different id.
    const auto pids = web_processes();
    ASSERT_FALSE(pids.empty()) << "no web process found";
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
  };
  // Report 0 came from the first load, so the report with index `reload` can only come from that
  // reload. After three rounds there are four reports.
  for (size_t reload = 1; reload <= 3; ++reload) {
    kill_pages();
    EXPECT_EQ(report_from("main", reload)["ready"], true) << "reload " << reload;
  }
  kill_pages();
  // A fifth report would mean a fourth reload. As none is expected, this waits the full two
  // seconds.
  EXPECT_FALSE(pump_until([&] { return reports_.size() > 4; }, std::chrono::seconds(2)));
  // In place of the last picture of the dead page: an error page, in a web process of its own.
  EXPECT_TRUE(pump_until([&] { return !web_processes().empty(); }, std::chrono::seconds(10)));
}

TEST_F(GtkShellTest, TerminationSignalRequestsExit) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    start({{"/index.html", html("<!doctype html>")}});
    // Stays -1 if the handler is not called at all; 1 means it ran while the window was still
    // open.
    int warned_with = -1;
    shell_->set_exit_requested_handler([&] { warned_with = static_cast<int>(shell_->window_labels().size()); });
    int code = shell_->run([&] {
      ASSERT_TRUE(shell_->create_window(window("main")).ok());
      threads_.emplace_back([signal] { kill(getpid(), signal); });
    });
    EXPECT_EQ(code, 0) << signal;
    EXPECT_EQ(warned_with, 1) << signal;
    // Joined and emptied in each round, because TearDown joins whatever is left and a thread
    // cannot be joined twice.
    for (auto& t : threads_) t.join();
    threads_.clear();
    // The old shell must be gone before the next round starts one.
    shell_.reset();
  }
}

TEST_F(GtkShellTest, LeftButtonStateIsReadFromTheServer) {
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool not installed";
  start({{"/index.html", html("<!doctype html>")}});
  // No window exists, so no mouse event can reach this process: the answer has to come from asking
  // the server. The command returns only after xdotool has finished.
  ASSERT_EQ(std::system("xdotool mousemove 5 5 mousedown 1"), 0);
  // EXPECT and not ASSERT up to the release below: leaving early would keep the button pressed on
  // the display for later tests.
  EXPECT_TRUE(shell_->left_button_down());
  bool from_another_thread = false;
  off_main([&] { from_another_thread = shell_->left_button_down(); });
  EXPECT_TRUE(from_another_thread);
  ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
  EXPECT_FALSE(shell_->left_button_down());
}

// With a window manager the frame is known only after the window is mapped:
// an outer size asked for before then must still come out as the outer size.
TEST_F(GtkShellTest, OuterSizeAskedBeforeFramingIsTheFramedSize) {
  if (!have_program("openbox") || !have_program("xprop")) GTEST_SKIP() << "openbox or xprop not installed";
  // The property on the root window is how a running window manager announces itself; a second one
  // could not take over from it.
  if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0)
    GTEST_SKIP() << "a window manager runs already";
  if (shells_started > 0)
    GTEST_SKIP() << "GDK looked for a window manager earlier in this process and looks again at most every "
                    "15 s: run this test in a process of its own (CTest does)";
  GPid wm = 0;
  gchar* argv[] = {const_cast<gchar*>("openbox"), nullptr};
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr,
                            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                            nullptr, nullptr, &wm, nullptr));
  const auto stop_wm = [&] {
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
    g_spawn_close_pid(wm);
  };
  // Waits for the announcement, not just for the process: a shell started earlier could find no
  // window manager and would remember that.
  const bool wm_ready = pump_until(
      [] { return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0; }, 10s);
  if (!wm_ready) {
    // FAIL returns from the test, so openbox has to be stopped first.
    stop_wm();
    FAIL() << "openbox did not start";
  }

  start({{"/index.html", html("<!doctype html><p>framed</p>")}});
  WindowOptions options = window("framed");
  options.inner_size = {500, 300};
  options.position = PhysicalPosition{120, 90};
  ASSERT_TRUE(shell_->create_window(options).ok());
  const int scale = static_cast<int>(*shell_->scale_factor("framed"));
  const PhysicalSize wanted{640u * scale, 420u * scale};
  // Follows the creation without turning the loop, which is the case under test: the size of the
  // frame is not known yet.
  ASSERT_TRUE(shell_->set_outer_size("framed", wanted).ok());
  // The inner height must be smaller than the outer one, or a window without a frame would pass as
  // well.
  EXPECT_TRUE(pump_until([&] {
    auto outer = shell_->outer_size("framed");
    auto inner = shell_->inner_size("framed");
    return outer.ok() && *outer == wanted && inner.ok() && inner->height < wanted.height;
  }, 10s)) << shell_->outer_size("framed")->width << "x" << shell_->outer_size("framed")->height << " inner "
           << shell_->inner_size("framed")->width << "x" << shell_->inner_size("framed")->height;
  // The position is that of the frame's corner; correcting the size for the frame must not have
  // moved it.
  EXPECT_EQ(*shell_->outer_position("framed"), (PhysicalPosition{120, 90}));
  // The shell and its window go first, while the window manager is still there.
  shell_.reset();
  stop_wm();
}

}  // namespace
}  // namespace quillpane::shell
