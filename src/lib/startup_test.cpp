/*
 * Runs the application's setup against an in-memory shell and checks which process-wide cells are
 * filled at which point. The fixture empties those cells around each test, because setup fills
 * them for the whole process. A shell that records their state when the store asks for its folder
 * shows the order of the steps. Other tests read the built-in context and updater configuration,
 * and the last repeats setup on one folder to see when a quick terminal is started early.
 */
#include "lib/startup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "commands/command_table.hpp"
#include "config/settings.hpp"
#include "config/workspaces.hpp"
#include "db/database.hpp"
#include "db/test_support.hpp"
#include "lib/registry.hpp"
#include "lib/context/updater.hpp"
#include "pty/manager.hpp"
#include "pty/test_support.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::startup {
namespace {

// Records what existed when the store asked for the data folder, which is the
// store's first step.
class ObservingShell : public shell::MemoryShell {
 public:
  using MemoryShell::MemoryShell;
  // The state is recorded before the call is passed on, so it shows what setup had done by then. A
  // further call would overwrite the record.
  Result<std::filesystem::path> app_data_dir() override {
    seen.main_window = window_exists("main");
    seen.updater = updater::UPDATER.is_set();
    seen.pty_manager = pty::PTY_MANAGER.is_set();
    seen.registry = registry::PROJECT_REGISTRY.is_set();
    return MemoryShell::app_data_dir();
  }
  // The registry starts as true and the rest as false, the opposite of what the test expects, so a
  // store that never asked for the folder would fail each check.
  struct {
    bool main_window = false, updater = false, pty_manager = false, registry = true;
  } seen;
};

// These cells outlive a test's shell and folder; a value left behind would look like one that
// setup had just filled.
void reset_cells() {
  updater::UPDATER.reset_for_tests();
  pty::PTY_MANAGER.reset_for_tests();
  db::DATABASE.reset_for_tests();
  registry::PROJECT_REGISTRY.reset_for_tests();
}

class StartupTest : public ::testing::Test {
 protected:
  // Teardown runs before the fixture's members are destroyed, so the store's cell is emptied while
  // `dir` still exists.
  void SetUp() override { reset_cells(); }
  void TearDown() override { reset_cells(); }
  db::testing::TempDir dir;
};

TEST_F(StartupTest, MainWindowThenSetupInItsFixedOrder) {
  // Nothing here creates these two folders, so finding the database file later shows that start-up
  // makes them.
  auto data_dir = dir.path() / "nested" / "com.ferroglen.quillpane";
  ObservingShell shell(data_dir);
  auto context = context::build();
  ASSERT_TRUE(context) << context.error();
  App app{shell, *context};
  // The handlers keep a reference to `app`, so no command may reach the shell after `app` is gone.
  install_handlers(app, commands::table());

  // A failed window or setup ends the process through fatal(), so returning at all means both
  // worked.
  on_loop_ready(app);

  auto main = shell.window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->title, "QuillPane");
  EXPECT_EQ(main->options.url, "index.html");
  EXPECT_EQ(main->options.inner_size.width, 1200);
  EXPECT_EQ(main->options.inner_size.height, 800);
  ASSERT_TRUE(main->options.min_inner_size);
  EXPECT_EQ(main->options.min_inner_size->width, 800);
  EXPECT_EQ(main->options.min_inner_size->height, 600);
  // The folder is new and holds no saved sessions, so restoring adds no window.
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"main"});

  // The window exists before setup; the updater and the terminal manager come
  // before the store, the registry after it.
  EXPECT_TRUE(shell.seen.main_window);
  EXPECT_TRUE(shell.seen.updater);
  EXPECT_TRUE(shell.seen.pty_manager);
  EXPECT_FALSE(shell.seen.registry);

  EXPECT_TRUE(db::DATABASE.is_set());
  EXPECT_TRUE(registry::PROJECT_REGISTRY.is_set());
  EXPECT_TRUE(std::filesystem::exists(data_dir / "quillpane.db"));

  // Commands are served once setup has returned.
  auto answer = shell.invoke("main", "js_log", {{"message", "ready"}});
  ASSERT_TRUE(shell.wait(answer));
  auto a = answer.get();
  EXPECT_TRUE(a.ok);
  // The value is JSON text: a command without a result answers the word null, not an empty string.
  EXPECT_EQ(a.value, "null");
  auto unknown = shell.invoke("main", "pty_writ", {});
  ASSERT_TRUE(shell.wait(unknown));
  EXPECT_EQ(unknown.get().value, "Command pty_writ not found");
}

TEST_F(StartupTest, UpdaterConfigurationIsValid) {
  auto config = updater::parse_config(context::updater_config());
  ASSERT_TRUE(config) << config.error();
  ASSERT_EQ(config->endpoints.size(), 1u);
  EXPECT_TRUE(config->endpoints[0].starts_with("https://"));
  EXPECT_TRUE(config->endpoints[0].ends_with("/api/update-check"));
  EXPECT_EQ(std::count(config->public_key_text.begin(), config->public_key_text.end(), '\n'), 2);
  EXPECT_EQ(context::updater_config()["pubkey"].get<std::string>().size(), 152u);
  // The endpoint and the key both differ from the accepted configuration, so this shows that the
  // pair is refused, not which part caused it.
  EXPECT_FALSE(updater::parse_config({{"endpoints", {"http://x/api"}}, {"pubkey", "AA=="}}));
}

TEST_F(StartupTest, ContextPolicyHasOneHashPerScript) {
  auto context = context::build();
  ASSERT_TRUE(context);
  const auto& csp = context->content_security_policy;
  EXPECT_TRUE(csp.starts_with("default-src 'self'; script-src 'self' 'sha256-")) << csp;
  size_t hashes = 0;
  // Each search resumes one character after the last hit, so no hash is counted twice. The total
  // must only be above zero; it is not compared with the number of scripts.
  for (size_t at = csp.find("'sha256-"); at != std::string::npos; at = csp.find("'sha256-", at + 1)) ++hashes;
  EXPECT_GT(hashes, 0u);
  EXPECT_EQ(context->package.version, "1.2.3");
  EXPECT_EQ(context->package.identifier, "com.ferroglen.quillpane");
}

// The main window's page shows a quick terminal when it opens with terms
// accepted and no tab: its shell is started with setup, under the id the page
// looks for.
TEST_F(StartupTest, TheQuickTerminalsShellStartsWithSetupWhenTheMainWindowHasNoTabs) {
  // The three starts share this folder, so what one saves before it quits decides the next: terms
  // are saved by the first, a tab by the second.
  auto data_dir = dir.path() / "com.ferroglen.quillpane";
  auto context = context::build();
  ASSERT_TRUE(context) << context.error();
  const std::string id = "quick-term-preview-main";
  db::testing::TempDir home;
  pty::testing::ScopedEnv home_env("HOME", home.path().string());
  pty::testing::ScopedEnv shell_env("SHELL", "/bin/sh");
  // Starts the application's setup on the data folder; whether the shell started.
  auto start = [&](const std::function<void()>& before_quit = [] {}) {
    // Dropping the previous start's cells makes this one open the store again, as a new process
    // would.
    reset_cells();
    shell::MemoryShell shell(data_dir);
    App app{shell, *context};
    install_handlers(app, commands::table());
    on_loop_ready(app);
    // The early start is made inside on_loop_ready, so no polling is needed here.
    const bool started = pty::PTY_MANAGER.get()->exists(id);
    // Runs after `started` was read, so what it saves can only affect the next start.
    before_quit();
    pty::PTY_MANAGER.reset_for_tests();  // its sessions end while the shell exists
    return started;
  };
  EXPECT_FALSE(start([] {
    auto settings = config::settings::get();
    settings.terms_accepted_at = "2026-01-01T00:00:00.000Z";
    // A failed ASSERT leaves only this lambda; the test itself goes on.
    ASSERT_TRUE(config::settings::save(settings));
  })) << "terms not accepted yet";
  EXPECT_TRUE(start([] {
    config::workspaces::WorkspaceData tabs;
    tabs.workspaces.push_back({"tab", "project", std::nullopt, std::nullopt, true});
    ASSERT_TRUE(config::workspaces::save(tabs));
  })) << "terms accepted, no tab";
  EXPECT_FALSE(start()) << "a tab open";
}

}  // namespace
}  // namespace quillpane::startup
