#include "lib/startup.hpp"

#include <cstring>
#include <memory>

#include "db/database.hpp"
#include "lib/assets.hpp"
#include "lib/context.hpp"
#include "lib/dispatcher.hpp"
#include "lib/fatal.hpp"
#include "lib/logging.hpp"
#include "lib/quit_snapshot.hpp"
#include "lib/registry.hpp"
#include "lib/session_restore.hpp"
#include "lib/updater.hpp"
#include "lib/window_lifecycle.hpp"
#include "pty/manager.hpp"
#include "worktree/watcher.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace quillpane::startup {
namespace {

auto log() { return logging::get("quillpane_lib"); }

}  // namespace

Status run_setup(App& app) {
  log()->info("Setup: registering the updater");
  if (auto s = updater::register_updater(app.context.plugins.value("updater", nlohmann::json::object())); !s)
    return s;
  pty::PTY_MANAGER.set(std::make_unique<pty::PtyManager>());
  log()->info("Setup: opening the store");
  db::init(app.shell);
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

void install_handlers(App& app) {
  app.shell.set_command_handler(
      [&app](shell::Invocation call) { return dispatcher::invoke_handler(app, std::move(call)); });
  app.shell.set_window_event_handler(
      [&app](const shell::WindowEvent& event) { windows::on_window_event(app.shell, event); });
  app.shell.set_exit_requested_handler([&app] { windows::on_exit_requested(app.shell); });
}

int run(int argc, char** argv) {
  logging::init();
  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;

  context::Context context = context::build_on_large_stack();

  shell::GtkShellOptions options;
  options.identifier = context.package.identifier;
  options.app_name = context.package.product_name;
  options.app_version = context.package.version;
  options.automation = automation;
  options.arguments.assign(argv + 1, argv + argc);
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
  install_handlers(app);
  log()->info("Starting {} {}", context.package.product_name, context.package.version);
  const int status = shell->run([&app] { on_loop_ready(app); });
  // Nothing may emit into the shell once it is gone: end the sessions' threads
  // and the repository watchers first.
  if (auto* manager = pty::PTY_MANAGER.get()) manager->end_all();
  worktree::WATCHERS.stop_all();
  return status;
}

}  // namespace quillpane::startup
