#pragma once
// Recursive folder watches over one shared inotify descriptor and one reader
// thread for every watched repository (the per-user number of inotify
// instances is small). Each watch follows folders created under its root.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "base/result.hpp"

namespace quillpane::worktree {

class InotifyHub {
 public:
  using WatchId = uint64_t;
  // Called on the reader thread, without any lock of the hub held, once per
  // batch of events that created, changed, moved or removed something under
  // the watch's root.
  using OnChange = std::function<void()>;

  InotifyHub() = default;
  ~InotifyHub();
  InotifyHub(const InotifyHub&) = delete;
  InotifyHub& operator=(const InotifyHub&) = delete;

  // Opens the shared descriptor and starts the reader on first use; the error
  // is the system's text. Safe to call again after a failure.
  Status start();

  // Watches `root` and every folder below it. When `root` itself disappears
  // and `fallback` is given, the watch moves to `fallback` (recursively).
  // The error is the system's text for `root`; nothing is kept then.
  Result<WatchId> add(const std::string& root, std::optional<std::string> fallback, OnChange on_change);

  // Ends the watch. A callback already under way may still finish.
  void remove(WatchId id);

  // Number of folders currently watched for `id` (tests).
  std::size_t folder_count(WatchId id);

 private:
  struct Folder {
    std::string path;
    std::set<WatchId> owners;
  };
  struct Owner {
    std::shared_ptr<OnChange> on_change;
    std::set<int> folders;
    int root = -1;
    std::optional<std::string> fallback;
  };

  // Both run with mutex_ held.
  Status watch_tree(WatchId id, const std::string& root);
  void drop_folder_owner(int wd, WatchId id);

  void read_loop();
  void handle_batch(const char* data, std::size_t size, std::set<WatchId>& changed);

  std::mutex mutex_;
  int fd_ = -1;
  int wake_fd_ = -1;
  std::thread reader_;
  WatchId next_id_ = 1;
  std::map<int, Folder> folders_;
  std::map<WatchId, Owner> owners_;
};

}  // namespace quillpane::worktree
