#pragma once
// One command of the dispatcher table and the helpers its body uses to read
// arguments and answer the page.
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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

template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <typename T>
inline constexpr bool is_result = false;
template <typename T>
inline constexpr bool is_result<Result<T>> = true;

// The one way a command answers the page, exactly once: a Status gives null
// or its error text; a Result its value as JSON (records convert to
// nlohmann::ordered_json so their keys keep their wire order), an empty
// optional giving null; a plain value as that value; or an error text alone.
inline void reply(shell::Invocation& call, const Status& status) {
  if (!status) return call.responder->reject(status.error());
  call.responder->resolve_null();
}

template <typename T>
  requires(!std::is_void_v<T>)
void reply(shell::Invocation& call, Result<T>&& result) {
  if (!result) return call.responder->reject(result.error());
  if constexpr (is_optional<T>) {
    if (!*result) return call.responder->resolve_null();
    call.responder->resolve(nlohmann::ordered_json(std::move(**result)));
  } else {
    call.responder->resolve(nlohmann::ordered_json(std::move(result).value()));
  }
}

template <typename T>
  requires(!std::is_void_v<T>)
void reply(shell::Invocation& call, const Result<T>& result) {
  reply(call, Result<T>(result));
}

// A value that cannot fail.
template <typename T>
  requires(!is_result<std::remove_cvref_t<T>>)
void reply(shell::Invocation& call, T&& value) {
  reply(call, Result<std::remove_cvref_t<T>>(std::forward<T>(value)));
}

inline void reply_error(shell::Invocation& call, const std::string& error) {
  call.responder->reject(error);
}

// The reply for work that finishes later, on any thread: null or the error text.
inline std::function<void(const Status&)> reply_later(const shell::Invocation& call) {
  return [responder = call.responder](const Status& status) {
    if (status) responder->resolve_null();
    else responder->reject(status.error());
  };
}

}  // namespace quillpane::dispatcher
