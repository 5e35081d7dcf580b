/*
 * Finds a command by name and runs it in the way its mode asks for: in place, as a task on the
 * shared runtime, or on the strand of its queue.
 */
#include "lib/dispatcher.hpp"

#include <utility>

#include "base/logging.hpp"
#include "base/runtime.hpp"

namespace quillpane::dispatcher {

Dispatcher::Dispatcher(CommandList commands) {
  for (auto& c : commands) {
    // Copied first, as c is moved away in the same call that needs the key.
    auto name = c.name;
    commands_.insert_or_assign(std::move(name), std::make_shared<const Command>(std::move(c)));
  }
}

Dispatcher::Strand Dispatcher::strand(const std::string& queue) {
  std::lock_guard lock(strands_mutex_);
  auto it = strands_.find(queue);
  if (it == strands_.end())
    it = strands_.emplace(queue, asio::make_strand(runtime::shared().workers().get_executor())).first;
  return it->second;
}

bool Dispatcher::invoke(App& app, shell::Invocation call) {
  auto found = commands_.find(call.command);
  if (found == commands_.end()) return false;
  // The command and its caller only: arguments may hold typed input.
  logging::get("quillpane_lib::commands")->debug("[{}] from {}", call.command, call.window);
  auto command = found->second;
  // The app is held by reference and must outlive the queued tasks; call is moved, so it is not
  // read after this line.
  auto task = [&app, command, call = std::move(call)]() mutable { command->run(app, call); };
  switch (command->mode) {
    case Mode::Sync:
      task();
      break;
    case Mode::Async:
      runtime::shared().spawn(std::move(task));
      break;
    case Mode::Blocking:
      runtime::shared().spawn_blocking(std::move(task));
      break;
    case Mode::Serial:
      // A strand runs its tasks one at a time, while different queues may overlap.
      asio::post(strand(command->queue), std::move(task));
      break;
  }
  return true;
}

}  // namespace quillpane::dispatcher
