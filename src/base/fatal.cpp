#include "base/fatal.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/logging.hpp"

namespace quillpane {
namespace {

struct Notifier {
  std::mutex mutex;
  std::function<void(const std::string&)> notify;
  std::thread::id thread;
  std::atomic<bool> showing{false};
};

Notifier& notifier() {
  static Notifier instance;
  return instance;
}

}  // namespace

void set_fatal_notifier(std::function<void(const std::string&)> notify) {
  std::lock_guard lock(notifier().mutex);
  notifier().notify = std::move(notify);
  notifier().thread = std::this_thread::get_id();
}

void fatal(const std::string& message) {
  logging::get("quillpane_lib")->error("{}", message);
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::fflush(stderr);
  std::function<void(const std::string&)> notify;
  {
    std::lock_guard lock(notifier().mutex);
    if (notifier().thread == std::this_thread::get_id()) notify = notifier().notify;
  }
  if (notify) {
    notifier().showing = true;
    notify(message);
    std::_Exit(101);
  }
  // While the user reads an error, later ones from other threads (often its
  // consequences: the store refused, its callers fail) wait for the dialog
  // to close, which ends the process.
  while (notifier().showing) std::this_thread::sleep_for(std::chrono::seconds(1));
  std::_Exit(101);
}

}  // namespace quillpane
