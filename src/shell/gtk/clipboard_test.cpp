// The clipboard of the GTK shell, read back by another X client. Needs an X
// display (run under xvfb-run) and xclip; skipped without them.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/process/process.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace quillpane::shell {
namespace {

using namespace std::chrono_literals;

// Turns the main loop while `work` runs on another thread: the shell answers
// selection requests and main-thread calls only from there.
void while_pumping(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::thread thread([&] {
    work();
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  guint tick = g_timeout_add(5, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
  while (!done && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  thread.join();
}

std::string read_clipboard(const std::string& xclip) {
  std::string text;
  while_pumping([&] {
    auto out = process::run(process::Command(xclip, {"-o", "-selection", "clipboard"}));
    if (out && out->success()) text = out->out;
  });
  return text;
}

TEST(GtkClipboard, TextGoesToTheSystemClipboard) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
  auto xclip = process::find_program("xclip");
  if (!xclip) GTEST_SKIP() << "no xclip";
  const auto scratch = std::filesystem::temp_directory_path() /
                       ("quillpane-gtk-shell-test-" + std::to_string(getuid()));
  std::filesystem::create_directories(scratch);
  setenv("XDG_DATA_HOME", scratch.c_str(), 1);
  setenv("XDG_CACHE_HOME", scratch.c_str(), 1);

  GtkShellOptions options;
  options.identifier = "com.example.clipboardtest";
  options.asset_handler = [](const std::string&) -> Result<ServedAsset> { return err("none"); };
  GtkShell shell(std::move(options));

  ASSERT_TRUE(shell.write_clipboard("copied \xC3\xA9\nline two"));
  EXPECT_EQ(read_clipboard(*xclip), "copied \xC3\xA9\nline two");

  // From another thread the write waits for the main thread.
  Status written = err("not run");
  while_pumping([&] { written = shell.write_clipboard("second"); });
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_clipboard(*xclip), "second");
}

}  // namespace
}  // namespace quillpane::shell
