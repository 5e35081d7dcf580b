#include "lib/startup.hpp"

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <asio/steady_timer.hpp>

#include "config/settings.hpp"
#include "config/workspaces.hpp"
#include "db/database.hpp"
#include "base/home_dir.hpp"
#include "lib/context/assets.hpp"
#include "lib/context/context.hpp"
#include "base/data_home.hpp"
#include "lib/dispatcher.hpp"
#include "base/fatal.hpp"
#include "base/logging.hpp"
#include "lib/windows/quit_snapshot.hpp"
#include "lib/registry.hpp"
#include "base/runtime.hpp"
#include "lib/windows/session_restore.hpp"
#include "lib/single_instance.hpp"
#include "lib/context/updater.hpp"
#include "base/process/process.hpp"
#include "updater/executable.hpp"
#include "lib/windows/window_lifecycle.hpp"
#include "pty/manager.hpp"
#include "pty/quick_terminal.hpp"
#include "worktree/watcher.hpp"
#include "shell/gtk/fatal_dialog.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/installed_fonts.hpp"

namespace quillpane::startup {
namespace {

// A terminal's output crosses this process in buffers of up to a few MB
// (reads joined into events, events into deliveries). By default each such
// buffer is mapped afresh and unmapped on release, and every page of it
// faults on first touch; kept in the heap, the next delivery reuses them.
constexpr int kFreshMappingBytes = 4 << 20;
constexpr int kHeapTrimBytes = 8 << 20;
void keep_output_buffers() {
  mallopt(M_MMAP_THRESHOLD, kFreshMappingBytes);
  mallopt(M_TRIM_THRESHOLD, kHeapTrimBytes);
}

auto log() { return logging::get("quillpane_lib"); }

constexpr std::chrono::seconds kHandOverTimeout{10};
constexpr std::chrono::milliseconds kClaimRetry{50};

// One instance per data folder: the lock when this start is the one, none when
// it handed its request to the running instance.
std::optional<instance::InstanceLock> claim_data_folder(const std::filesystem::path& data_dir) {
  const auto deadline = std::chrono::steady_clock::now() + kHandOverTimeout;
  for (;;) {
    auto lock = instance::InstanceLock::acquire(data_dir);
    if (!lock) fatal(lock.error());
    if (*lock) return std::move(*lock);
    auto handed = instance::hand_over(data_dir, kHandOverTimeout);
    if (!handed) fatal(handed.error());
    if (*handed) {
      log()->info("Another instance runs for {}: asked it to raise its window", data_dir.string());
      return std::nullopt;
    }
    // The running instance is starting or ending: its lock decides.
    if (std::chrono::steady_clock::now() > deadline)
      fatal("QuillPane is already running for " + data_dir.string() + " but does not answer other starts");
    std::this_thread::sleep_for(kClaimRetry);
  }
}

// Brings the main window to the user, else any window of the application.
bool raise_a_window(shell::Shell& shell, const std::string& main_label) {
  if (shell.raise_window(main_label)) return true;
  for (const auto& label : shell.window_labels())
    if (shell.raise_window(label)) return true;
  return false;
}

// How long a shell started early waits for its page to take it up (a page
// that takes longer, or shows no quick terminal after all, starts its own).
constexpr std::chrono::seconds kEarlyShellClaim{30};

// The main window's page shows a quick terminal when it opens with no tabs:
// its shell starts now, while the page loads, instead of after it.
void start_quick_terminal_early(App& app) {
  const auto settings = config::settings::get();
  const auto home = home_dir();
  pty::QuickTerminalFacts facts;
  facts.terms_accepted = settings.terms_accepted_at && !settings.terms_accepted_at->empty();
  facts.has_tabs = !config::workspaces::get().workspaces.empty();
  facts.default_project_root = settings.default_project_root;
  facts.shell_path = settings.shell_path;
  if (home) facts.home = home->string();
  const auto early = pty::early_quick_terminal(app.context.main_window.label, facts);
  if (!early) return;
  auto* manager = pty::PTY_MANAGER.get();
  if (auto started = manager->prestart(early->session_id, early->cwd, pty::kAttachCols, pty::kAttachRows,
                                       app.shell, app.context.main_window.label, early->shell);
      !started) {
    // The page starts it as it always did, and shows the error then.
    log()->info("The quick terminal's shell did not start early: {}", started.error());
    return;
  }
  auto timer = std::make_shared<asio::steady_timer>(runtime::shared().workers(), kEarlyShellClaim);
  timer->async_wait([timer, id = early->session_id](const asio::error_code& error) {
    if (error) return;
    if (auto* pty_manager = pty::PTY_MANAGER.get()) pty_manager->end_if_unclaimed(id);
  });
}

}  // namespace

Status run_setup(App& app) {
  log()->info("Setup: registering the updater");
  if (auto s = updater::register_updater(app.context.plugins.value("updater", nlohmann::json::object())); !s)
    return s;
  pty::PTY_MANAGER.set(std::make_unique<pty::PtyManager>());
  log()->info("Setup: opening the store");
  db::init(app.shell);
  start_quick_terminal_early(app);
  registry::PROJECT_REGISTRY.set(std::make_unique<registry::ProjectRegistry>());
  windows::restore_window_sessions(app.shell);
  log()->info("Setup complete");
  return {};
}

void on_loop_ready(App& app) {
  if (auto s = app.shell.create_window(app.context.main_window); !s)
    fatal("error while running the application: failed to create the main window: " + s.error());
  if (auto s = run_setup(app); !s) fatal("error while running the application: setup failed: " + s.error());
}

void install_handlers(App& app, dispatcher::CommandList commands) {
  app.shell.set_command_handler(
      [&app, dispatcher = std::make_shared<dispatcher::Dispatcher>(std::move(commands))](shell::Invocation call) {
        return dispatcher->invoke(app, std::move(call));
      });
  app.shell.set_window_event_handler(
      [&app](const shell::WindowEvent& event) { windows::on_window_event(app.shell, event); });
  app.shell.set_exit_requested_handler([&app] { windows::on_exit_requested(app.shell); });
}

int run(int argc, char** argv, dispatcher::CommandList commands) {
  keep_output_buffers();
  logging::init();
  shell::GtkShell::prepare_process();
  // Ready by the time the first page is made, which waits for it.
  shell::gtk::start_listing_font_families();
  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;

  // Read before an update can replace the file.
  const std::filesystem::path executable = updater::installed_executable();
  context::Context context = context::build_on_large_stack();
  // Desktop users see why a start failed; automation has no one to answer.
  if (!automation) {
    set_fatal_notifier(
        [title = context.package.product_name + " could not start"](const std::string& message) {
          shell::show_fatal_dialog(title, message);
        });
  }

  auto data_dir = app_data_dir_for(context.package.identifier);
  if (!data_dir) fatal("Failed to get app data dir: " + data_dir.error());
  auto instance = claim_data_folder(*data_dir);
  if (!instance) return 0;

  shell::GtkShellOptions options;
  options.identifier = context.package.identifier;
  options.app_name = context.package.product_name;
  options.app_version = context.package.version;
  options.automation = automation;
  options.arguments.assign(argv + 1, argv + argc);
  const std::vector<std::string> arguments = options.arguments;
  options.asset_handler = [csp = context.content_security_policy](const std::string& path) {
    return assets::serve(path, csp);
  };
  std::unique_ptr<shell::GtkShell> shell;
  try {
    shell = std::make_unique<shell::GtkShell>(std::move(options));
  } catch (const std::exception& e) {
    fatal(std::string("error while building the application: ") + e.what());
  }

  App app{*shell, context};
  install_handlers(app, std::move(commands));
  log()->info("Starting {} {}", context.package.product_name, context.package.version);
  const int status = shell->run([&app, &instance] {
    on_loop_ready(app);
    instance->serve(runtime::shared().workers().get_executor(),
                    [&app] { return raise_a_window(app.shell, app.context.main_window.label); });
  });
  // Later starts wait for the lock from here on, rather than asking an
  // instance that is ending.
  instance->stop_serving();
  // Nothing may emit into the shell once it is gone: end the sessions' threads
  // and the repository watchers first.
  if (auto* manager = pty::PTY_MANAGER.get()) manager->end_all();
  worktree::WATCHERS.stop_all();
  if (shell->relaunch_requested()) {
    // The windows' sessions are saved; the next start may take the data folder.
    instance.reset();
    if (executable.empty()) log()->error("relaunch failed: the program's location is not known");
    else if (auto started = process::start_detached(process::Command(executable.string(), arguments)); !started)
      log()->error("relaunch failed: {}", started.error());
  }
  // Tasks still running on the shared pools (a closed window's clean-up, say)
  // use the shell: they finish before it goes, and nothing queued starts.
  runtime::shared().shutdown();
  return status;
}

}  // namespace quillpane::startup
