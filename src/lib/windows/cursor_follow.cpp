/*
 * Keeps a window at the pointer by repeating short passes on the worker pool. Starting a follow
 * registers a cancel flag under the window's label and spawns a task that shares it; stopping
 * raises the flag, which the task reads at its next pass. Each task removes its own entry when it
 * ends.
 */
#include "lib/windows/cursor_follow.hpp"

#include <asio/steady_timer.hpp>

#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "lib/windows/window_creation.hpp"

namespace quillpane::windows {
namespace {

auto log() { return logging::get("quillpane_lib::commands"); }

// One follow: passes chained through a timer on the runtime's workers, so
// that a drag holds no thread while it waits.
class FollowTask : public std::enable_shared_from_this<FollowTask> {
 public:
  // The task must be owned by a shared_ptr, since after() calls shared_from_this().
  FollowTask(shell::Shell& shell, FollowRequest request, FollowTiming timing, FollowHandles::Flag flag)
      : shell_(shell),
        request_(std::move(request)),
        timing_(timing),
        flag_(std::move(flag)),
        timer_(runtime::shared().workers().get_executor()) {}

  // The limit counts from here, so it includes the first wait.
  void begin() {
    started_ = std::chrono::steady_clock::now();
    if (request_.detect_pointer_up) after(timing_.first_wait, &FollowTask::pass);
    else pass();
  }

 private:
  // The handler's shared pointer keeps the task alive between passes. Only one wait is pending at
  // a time, so setting the expiry cuts none short.
  void after(std::chrono::milliseconds wait, void (FollowTask::*next)()) {
    timer_.expires_after(wait);
    timer_.async_wait([self = shared_from_this(), next](const std::error_code&) { ((*self).*next)(); });
  }

  void pass() {
    // Checked first, so a stopped follow ends quietly even when its window is already gone.
    if (flag_->load(std::memory_order_relaxed)) return finish(PointerUp::Quiet);
    if (std::chrono::steady_clock::now() - started_ > timing_.limit) {
      log()->warn("[cursor_follow] Timeout for window {}, stopping", request_.label);
      return finish(pointer_up_if_detecting());
    }
    if (!shell_.window_exists(request_.label)) return finish(pointer_up_if_detecting());
    // Without a cursor position the move and the show are skipped, but the passes go on.
    if (auto cursor = shell_.cursor_position()) {
      (void)shell_.set_position(request_.label, {to_i32_saturating(cursor->x - request_.offset_x),
                                                 to_i32_saturating(cursor->y - request_.offset_y)});
      // Shown after the move, so it does not appear at its old place. A window hidden later stays
      // hidden.
      if (request_.show_on_first_position && !shown_) {
        (void)shell_.show(request_.label);
        shown_ = true;
      }
    }
    after(timing_.pass_wait, &FollowTask::check_button);
  }

  // The button is read before the flag: if a stop and a release fall within one wait, the release
  // is announced.
  void check_button() {
    if (request_.detect_pointer_up && !shell_.left_button_down()) return finish(PointerUp::Announce);
    pass();
  }

  enum class PointerUp { Quiet, Announce };

  // A follow that watched the button ends as if it was let go.
  PointerUp pointer_up_if_detecting() const {
    return request_.detect_pointer_up ? PointerUp::Announce : PointerUp::Quiet;
  }

  // No timer is set again, so the task is released after this. The event goes out before the entry
  // disappears.
  void finish(PointerUp pointer_up) {
    if (pointer_up == PointerUp::Announce) (void)shell_.emit("cursor-follow-pointer-up", nlohmann::json(request_.label));
    FOLLOW_HANDLES.remove(request_.label, flag_);
  }

  // Held by reference: the shell must outlive each follow.
  shell::Shell& shell_;
  const FollowRequest request_;
  const FollowTiming timing_;
  const FollowHandles::Flag flag_;
  asio::steady_timer timer_;
  std::chrono::steady_clock::time_point started_;
  bool shown_ = false;
};

}  // namespace

FollowHandles FOLLOW_HANDLES;

FollowHandles::Flag FollowHandles::insert(const std::string& label) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  auto [it, inserted] = flags_.try_emplace(label, flag);
  // The older flag is raised before it is replaced, as the map then no longer reaches it.
  if (!inserted) {
    it->second->store(true, std::memory_order_relaxed);
    it->second = flag;
  }
  return flag;
}

// Relaxed order is enough, because the flag publishes no other data.
void FollowHandles::raise(const std::string& label) {
  std::lock_guard lock(mutex_);
  if (auto it = flags_.find(label); it != flags_.end()) it->second->store(true, std::memory_order_relaxed);
}

void FollowHandles::remove(const std::string& label, const Flag& flag) {
  std::lock_guard lock(mutex_);
  // Compares pointers, not values: a replaced follow finds its successor's flag here and leaves
  // it.
  if (auto it = flags_.find(label); it != flags_.end() && it->second == flag) flags_.erase(it);
}

// Stays true after a stop until the task has ended.
bool FollowHandles::contains(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return flags_.count(label) > 0;
}

bool start_cursor_follow(shell::Shell& shell, const FollowRequest& request, FollowTiming timing) {
  // Registered before the task is spawned, so a stop right after this call finds the flag.
  auto flag = FOLLOW_HANDLES.insert(request.label);
  auto task = std::make_shared<FollowTask>(shell, request, timing, std::move(flag));
  // Its first pass runs as a task of its own: the caller is answered at once.
  runtime::shared().spawn([task] { task->begin(); });
  return request.detect_pointer_up;
}

void stop_cursor_follow(const std::string& label) { FOLLOW_HANDLES.raise(label); }

}  // namespace quillpane::windows
