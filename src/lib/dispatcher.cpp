#include "lib/dispatcher.hpp"

#include <functional>
#include <string_view>
#include <unordered_map>

#include "lib/args.hpp"
#include "lib/logging.hpp"
#include "lib/runtime.hpp"

namespace quillpane::dispatcher {
namespace {

enum class Mode { Sync, Async };

using Handler = std::function<void(App&, shell::Invocation&)>;

struct Entry {
  Mode mode;
  Handler handler;
};

void js_log(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto message = in.required<std::string>("message");
  if (!message) return call.responder->reject(message.error());
  logging::get("quillpane_lib::commands")->debug("[JS] {}", *message);
  call.responder->resolve_null();
}

void get_cursor_position(App& app, shell::Invocation& call) {
  auto pos = app.shell.cursor_position();
  if (!pos) return call.responder->resolve_null();
  call.responder->resolve(nlohmann::json::array({pos->x, pos->y}));
}

const std::unordered_map<std::string_view, Entry>& table() {
  static const std::unordered_map<std::string_view, Entry> t = {
      {"js_log", {Mode::Sync, js_log}},
      {"get_cursor_position", {Mode::Sync, get_cursor_position}},
  };
  return t;
}

}  // namespace

bool invoke_handler(App& app, shell::Invocation call) {
  const auto& t = table();
  auto it = t.find(call.command);
  if (it == t.end()) return false;
  const Entry& entry = it->second;
  if (entry.mode == Mode::Sync) {
    entry.handler(app, call);
    return true;
  }
  runtime::shared().spawn([&app, handler = entry.handler, call = std::move(call)]() mutable {
    handler(app, call);
  });
  return true;
}

}  // namespace quillpane::dispatcher
