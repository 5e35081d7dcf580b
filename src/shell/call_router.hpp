#pragma once
// The way of a page's call to its answer, the same in every shell: a page the
// application did not serve is refused, "plugin:" calls go to the shell's own
// facilities (granted ones they do not serve, such as the updater's, to the
// application's command handler), every other call to that handler, whose
// exceptions come back as error texts. Runs on the thread the shell receives
// page calls on (GTK: the main thread); takes no lock.
#include <string>
#include <string_view>

#include "shell/plugins/plugins.hpp"
#include "shell/shell.hpp"

namespace quillpane::shell {

// Whether the calling page is one the application serves.
enum class PageOrigin { Application, Outside };

// Error texts a routed call may be answered with (besides the handler's own
// and the facilities' texts).
inline std::string not_allowed_from_page_error(const std::string& command) {
  return "Command " + command + " is not allowed from this page";
}

class CallRouter {
 public:
  // `shell` serves the "plugin:" calls; it outlives the router.
  CallRouter(Shell& shell, plugins::AppInfo app) : shell_(shell), app_(std::move(app)) {}

  // Before the shell runs.
  void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }
  void set_app_info(plugins::AppInfo app) { app_ = std::move(app); }

  // Answers `call` through its responder, now or later. `page_address` names
  // the calling page in the log of a refusal.
  void route(Invocation call, PageOrigin origin, std::string_view page_address = {}) const;

 private:
  Shell& shell_;
  plugins::AppInfo app_;
  CommandHandler handler_;
};

}  // namespace quillpane::shell
