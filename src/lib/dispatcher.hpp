#pragma once
// The command dispatcher: maps each command name of the table it is given to
// its handler, runs synchronous commands in place and the others as tasks on
// the shared runtime. Called on the main thread; the strands' lock is held only
// while a queue's strand is looked up.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>

#include "lib/command.hpp"
#include "lib/context/app.hpp"
#include "shell/shell.hpp"

namespace quillpane::dispatcher {

class Dispatcher {
 public:
  // A later row of the same name replaces an earlier one.
  explicit Dispatcher(CommandList commands);

  // False when the name is not a command (the shell answers "Command {} not found").
  bool invoke(App& app, shell::Invocation call);

 private:
  using Strand = asio::strand<asio::thread_pool::executor_type>;
  Strand strand(const std::string& queue);

  // Shared with the running tasks, which may outlive the dispatcher.
  std::unordered_map<std::string, std::shared_ptr<const Command>> commands_;
  std::mutex strands_mutex_;
  std::map<std::string, Strand> strands_;  // serial queues, created on first use
};

}  // namespace quillpane::dispatcher
