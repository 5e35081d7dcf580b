#pragma once
// Watches the git metadata of repositories and tells every window when their
// worktrees may have changed ("worktrees-changed" {rootPath}), at most once per
// 500 ms per watched root: at once for the first change of a quiet spell, and
// once more when the interval has passed for changes that came within it.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.hpp"
#include "shell/shell.hpp"
#include "worktree/inotify_hub.hpp"

namespace quillpane::worktree {

inline constexpr const char* kWorktreesChangedEvent = "worktrees-changed";
inline constexpr std::chrono::milliseconds kNoticeInterval{500};

class Watchers {
 public:
  Watchers();
  ~Watchers();
  Watchers(const Watchers&) = delete;
  Watchers& operator=(const Watchers&) = delete;

  // Starts watching `root_path` (the text exactly as given is the key and the
  // event's rootPath); a root already watched is left as it is.
  Status start(const std::string& root_path, shell::Shell& shell);
  // Stops the watch of `root_path`, if any. No notice of it is sent afterwards.
  void stop(const std::string& root_path);
  // Stops every watch (at exit, before the shell goes away; tests).
  void stop_all();

  bool is_watching(const std::string& root_path);
  std::size_t watched_folder_count(const std::string& root_path);

 private:
  struct Notifier;  // per watch: root text, shell, throttle
  struct Entry;

  InotifyHub hub_;  // declared first: outlives every entry
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Entry>> entries_;
};

// The process-wide table of watches. It starts empty and holds no descriptor
// or thread until the first watch starts.
extern Watchers WATCHERS;

Status start_watching(const std::string& root_path, shell::Shell& shell);
void stop_watching(const std::string& root_path);

}  // namespace quillpane::worktree
