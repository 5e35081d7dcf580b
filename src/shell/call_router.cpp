/*
 * Decides who answers a page's call: a refusal here, the plugin facilities, or the application's
 * handler. The origin is checked first, so an outside page reaches neither of the other two.
 */
#include "shell/call_router.hpp"

#include <exception>

#include "base/logging.hpp"
#include "shell/plugins/permissions.hpp"

namespace quillpane::shell {
namespace {

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::shell"); }

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

void CallRouter::route(Invocation call, PageOrigin origin, std::string_view page_address) const {
  if (origin == PageOrigin::Outside) {
    log()->warn("refused {} from a page outside the application ({})", call.command,
                page_address.empty() ? "no address" : page_address);
    return call.responder->reject(not_allowed_from_page_error(call.command));
  }
  // A granted "plugin:updater|check" is allowed but not served here, so it passes on to the
  // handler; without a handler it stays with the facilities.
  if (call.command.starts_with(kPluginPrefix) &&
      (!plugins::allowed(call.window, call.command) || plugins::serves(call.command) || !handler_))
    return plugins::serve(shell_, app_, std::move(call));

  // The handler takes the call; what it needs to answer after a throw stays here.
  const std::string command = call.command;
  const auto responder = call.responder;
  bool known = false;
  if (handler_) {
    try {
      known = handler_(std::move(call));
    } catch (const std::exception& e) {
      log()->error("command {} failed: {}", command, e.what());
      return responder->reject(e.what());
    }
  }
  // Also reached with no handler set. A handler returning false must leave the call unanswered,
  // since this is its answer.
  if (!known) responder->reject(command_not_found_error(command));
}

}  // namespace quillpane::shell
