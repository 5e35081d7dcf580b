#pragma once
// One command of the dispatcher table and the helpers its body uses to read
// arguments and answer the page.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/context/app.hpp"
#include "base/args.hpp"
#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::dispatcher {

enum class Mode {
  Sync,    // runs inside the dispatcher on the main thread
  Async,   // runs as a task on the shared runtime's workers
  Serial,  // runs as a task, one at a time in call order with the other calls of its queue
  Blocking,  // runs on the shared runtime's blocking pool: waits on programs (git and its hooks)
};

struct Command {
  std::string name;
  Mode mode = Mode::Sync;
  // Reads the arguments (args::Reader over call.args) and answers through
  // call.responder, now or later, exactly once.
  std::function<void(App&, shell::Invocation&)> run;
  std::string queue;  // Serial only: calls sharing a queue name never overlap
};

using CommandList = std::vector<Command>;

// Answers: nothing → null; a value → its JSON (records convert to
// nlohmann::ordered_json so their keys keep their wire order); an error → its text.
inline void reply(shell::Invocation& call, const Status& status) {
  if (!status) return call.responder->reject(status.error());
  call.responder->resolve_null();
}

template <typename T>
  requires(!std::is_void_v<T>)
void reply(shell::Invocation& call, Result<T>&& result) {
  if (!result) return call.responder->reject(result.error());
  call.responder->resolve(nlohmann::ordered_json(std::move(result).value()));
}

inline void reply_error(shell::Invocation& call, const std::string& error) {
  call.responder->reject(error);
}

}  // namespace quillpane::dispatcher
