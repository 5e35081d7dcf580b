/*
 * Wraps each posted task in a one-shot GLib idle source and lists the sources still pending. The
 * main loop runs dispatch(), then destroys the source, which calls release() to free the task's
 * record and take the source off the list. stop() empties the list itself, and the mutex guards
 * both list and stop flag.
 */
#include "shell/gtk/main_queue.hpp"

#include <algorithm>

#include "base/logging.hpp"
#include "shell/gtk/main_thread.hpp"

namespace quillpane::shell::gtk {

struct MainQueue::Pending {
  std::weak_ptr<MainQueue> queue;
  std::function<void()> task;
  GSource* source = nullptr;
};

MainQueue::~MainQueue() {
  // Sources keep only a weak reference to the queue, so nothing points back here.
  for (GSource* source : sources_) {
    g_source_destroy(source);
    g_source_unref(source);
  }
}

void MainQueue::post(std::function<void()> task, int priority) {
  auto pending = std::make_unique<Pending>();
  pending->queue = weak_from_this();
  pending->task = std::move(task);
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      GSource* source = g_idle_source_new();
      g_source_set_priority(source, priority);
      pending->source = source;
      sources_.push_back(source);  // the creation reference
      g_source_set_callback(source, &MainQueue::dispatch, pending.release(), &MainQueue::release);
      // Attached under the lock, so stop() finds a source either unlisted or fully attached.
      g_source_attach(source, nullptr);
      return;
    }
  }
  // Refused: the task is destroyed here, outside the lock, since destroying it
  // may post again.
}

gboolean MainQueue::dispatch(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  auto task = std::move(pending->task);
  pending->task = nullptr;
  // An exception must not unwind through GLib's C frames.
  try {
    if (task) task();
  } catch (const std::exception& e) {
    logging::get("quillpane_lib::shell")->error("main-thread task failed: {}", e.what());
  }
  return G_SOURCE_REMOVE;
}

void MainQueue::release(gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  if (auto queue = pending->queue.lock()) queue->forget(pending->source);
}

// Whoever takes the source off the list drops its creation reference: once stop() has swapped the
// list out, this finds nothing and returns, avoiding a second unref.
void MainQueue::forget(GSource* source) {
  GSource* found = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it == sources_.end()) return;
    found = *it;
    sources_.erase(it);
  }
  g_source_unref(found);
}

void MainQueue::stop() {
  assert_main_thread("MainQueue::stop");
  std::vector<GSource*> pending;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Swapped out so the sources are destroyed outside the lock: release() reaches forget(), which
    // locks the same non-recursive mutex.
    pending.swap(sources_);
  }
  for (GSource* source : pending) {
    g_source_destroy(source);  // runs release(): the task is destroyed unrun
    g_source_unref(source);
  }
}

bool MainQueue::stopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace quillpane::shell::gtk
