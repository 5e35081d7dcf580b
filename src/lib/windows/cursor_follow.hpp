#pragma once
// Keeping a window under the mouse pointer while a tab is dragged: a drag
// ghost, or a window just made from a dragged-out tab.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/shell.hpp"

namespace quillpane::windows {

// One cancel flag per followed window label.
class FollowHandles {
 public:
  using Flag = std::shared_ptr<std::atomic<bool>>;

  // A new flag for the label. A follow already running for it is told to
  // stop: two tasks moving one window would fight, and the older one could no
  // longer be reached.
  Flag insert(const std::string& label);
  // Raises the label's flag, if it has one; the entry stays.
  void raise(const std::string& label);
  // Removes the label's entry only while it is still `flag`.
  void remove(const std::string& label, const Flag& flag);
  bool contains(const std::string& label) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Flag> flags_;
};

extern FollowHandles FOLLOW_HANDLES;

struct FollowRequest {
  std::string label;
  double offset_x = 0;  // physical pixels from the window's corner to the pointer
  double offset_y = 0;
  bool show_on_first_position = false;
  bool detect_pointer_up = false;
};

struct FollowTiming {
  std::chrono::milliseconds first_wait{100};  // before the first pass, when detecting
  std::chrono::milliseconds pass_wait{8};
  std::chrono::milliseconds limit{30000};
};

// Starts the follow task and returns `detect_pointer_up`. The task ends when
// its flag is raised, the window is gone, the time limit has passed or (when
// detecting) the left button is up; the last three send
// "cursor-follow-pointer-up" with the label when detecting.
bool start_cursor_follow(shell::Shell& shell, const FollowRequest& request, FollowTiming timing = {});

// Tells the label's follow task to stop at its next pass.
void stop_cursor_follow(const std::string& label);

}  // namespace quillpane::windows
