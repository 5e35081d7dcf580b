#pragma once
// Tasks for the GLib main loop, posted from any thread. Every task becomes its
// own idle source on the default main context, so tasks of one priority run
// in posting order. After stop() no task runs any more: pending and later
// tasks are destroyed unrun, which breaks the promises of callers waiting on
// them instead of leaving them blocked forever.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <glib.h>

namespace quillpane::shell::gtk {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  MainQueue() = default;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;
  ~MainQueue();

  // Always defers, also when called on the main thread.
  void post(std::function<void()> task, int priority = G_PRIORITY_DEFAULT);
  // Drops every pending task and refuses later ones. Main thread only.
  void stop();
  bool stopped();

 private:
  struct Pending;
  static gboolean dispatch(gpointer data);
  static void release(gpointer data);
  void forget(GSource* source);

  std::mutex mutex_;
  bool stopped_ = false;
  std::vector<GSource*> sources_;  // each holds one reference while pending
};

}  // namespace quillpane::shell::gtk
