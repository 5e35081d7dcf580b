#include "base/fatal.hpp"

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
  if (notify) notify(message);
  std::_Exit(101);
}

}  // namespace quillpane
