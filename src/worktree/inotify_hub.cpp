/*
 * Turns inotify events into callbacks, at most one per watch and round of reading. folders_ maps
 * each kernel watch descriptor to the ids that want it, and owners_ maps each id back to its
 * descriptors; both are guarded by mutex_ and must agree. One reader thread waits for events,
 * updates the maps as folders come and go, then calls the owners without the lock. start must
 * succeed before add.
 */
#include "worktree/inotify_hub.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "base/logging.hpp"
#include "base/os_error.hpp"

namespace quillpane::worktree {

namespace {

// Creation, change of data or metadata, renames and removals; access and
// close events do not count.
constexpr uint32_t kChangeMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

std::string child_path(const std::string& folder, const char* name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

}  // namespace

InotifyHub::~InotifyHub() {
  if (reader_.joinable()) {
    // The reader polls without a time limit, so this write is what wakes it. It must end before
    // the descriptors close, because it uses both.
    const uint64_t one = 1;
    (void)::write(wake_fd_, &one, sizeof one);
    reader_.join();
  }
  if (fd_ >= 0) ::close(fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

Status InotifyHub::start() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) return {};
  // A wake descriptor left by an attempt that failed at inotify_init1 is used again.
  if (wake_fd_ < 0) {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return err(os_error(errno));
  }
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return err(os_error(errno));
  fd_ = fd;
  reader_ = std::thread([this] { read_loop(); });
  return {};
}

Result<InotifyHub::WatchId> InotifyHub::add(const std::string& root, std::optional<std::string> fallback,
                                            OnChange on_change) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return err(os_error(EBADF));
  const WatchId id = next_id_++;
  // The owner goes in before the walk because watch_tree looks it up. If the root cannot be
  // watched it is taken out again, and the id is not reused.
  owners_[id] = Owner{std::make_shared<OnChange>(std::move(on_change)), {}, -1, std::move(fallback)};
  if (auto watched = watch_tree(id, root); !watched) {
    for (int wd : std::set<int>(owners_[id].folders)) drop_folder_owner(wd, id);
    owners_.erase(id);
    return err(watched.error());
  }
  return id;
}

void InotifyHub::remove(WatchId id) {
  std::lock_guard lock(mutex_);
  auto owner = owners_.find(id);
  if (owner == owners_.end()) return;
  for (int wd : std::set<int>(owner->second.folders)) drop_folder_owner(wd, id);
  owners_.erase(owner);
}

std::size_t InotifyHub::folder_count(WatchId id) {
  std::lock_guard lock(mutex_);
  auto owner = owners_.find(id);
  return owner == owners_.end() ? 0 : owner->second.folders.size();
}

Status InotifyHub::watch_tree(WatchId id, const std::string& root) {
  namespace fs = std::filesystem;
  Owner& owner = owners_.at(id);
  std::vector<std::pair<std::string, bool>> pending{{root, true}};
  while (!pending.empty()) {
    auto [path, is_root] = std::move(pending.back());
    pending.pop_back();
    // Below the root only real folders are followed, never links.
    const uint32_t mask = kChangeMask | (is_root ? 0u : IN_ONLYDIR | IN_DONT_FOLLOW);
    // The kernel returns the same descriptor for a folder already watched, so several watches can
    // share one entry; the path seen first is kept.
    const int wd = ::inotify_add_watch(fd_, path.c_str(), mask);
    if (wd < 0) {
      if (is_root) return err(os_error(errno));
      continue;  // gone again, or not a folder: nothing to follow
    }
    auto& folder = folders_[wd];
    if (folder.path.empty()) folder.path = path;
    folder.owners.insert(id);
    owner.folders.insert(wd);
    if (is_root) owner.root = wd;

    // Listing comes after the watch is in place: a subfolder made earlier is found here, and one
    // made later arrives as an event.
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->symlink_status(type_ec).type() == fs::file_type::directory) {
        pending.emplace_back(it->path().string(), false);
      }
    }
  }
  return {};
}

void InotifyHub::drop_folder_owner(int wd, WatchId id) {
  auto folder = folders_.find(wd);
  if (folder == folders_.end()) return;
  folder->second.owners.erase(id);
  // Removing the kernel watch queues an IN_IGNORED event, which handle_batch skips because the
  // entry is gone.
  if (folder->second.owners.empty()) {
    ::inotify_rm_watch(fd_, wd);
    folders_.erase(folder);
  }
}

void InotifyHub::read_loop() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      logging::get("quillpane_lib::worktree")->error("watcher poll failed: {}", os_error(errno));
      return;
    }
    if (fds[1].revents != 0) return;

    std::set<WatchId> changed;
    // The descriptor does not block, so this reads until nothing is left and a burst leads to one
    // call per watch.
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      handle_batch(buffer, static_cast<std::size_t>(n), changed);
    }

    // The shared pointers keep a callback alive if its watch is removed meanwhile. Calling without
    // the lock lets a callback use add or remove.
    std::vector<std::shared_ptr<OnChange>> callbacks;
    {
      std::lock_guard lock(mutex_);
      for (WatchId id : changed) {
        auto owner = owners_.find(id);
        if (owner != owners_.end()) callbacks.push_back(owner->second.on_change);
      }
    }
    for (const auto& callback : callbacks) (*callback)();
  }
}

void InotifyHub::handle_batch(const char* data, std::size_t size, std::set<WatchId>& changed) {
  std::size_t offset = 0;
  while (offset + sizeof(inotify_event) <= size) {
    const auto* event = reinterpret_cast<const inotify_event*>(data + offset);
    // Each event is followed by len bytes of name, so the offset moves on before any continue.
    offset += sizeof(inotify_event) + event->len;

    // A queue overflow (wd -1) asks for a rescan; it is not a change.
    auto folder = folders_.find(event->wd);
    if (folder == folders_.end()) continue;
    // Copied because erasing the folder below destroys the set.
    const std::set<WatchId> owners = folder->second.owners;

    if ((event->mask & kChangeMask) != 0) changed.insert(owners.begin(), owners.end());

    // A new folder may already hold others, so its whole tree is walked.
    if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
      const auto path = child_path(folder->second.path, event->name);
      for (WatchId id : owners) (void)watch_tree(id, path);
    }

    if (event->mask & IN_IGNORED) {
      // The kernel dropped the watch: its folder is gone.
      folders_.erase(event->wd);
      for (WatchId id : owners) {
        Owner& owner = owners_.at(id);
        owner.folders.erase(event->wd);
        if (owner.root != event->wd) continue;
        owner.root = -1;
        if (owner.fallback) {
          // Taking the fallback out first makes the move happen only once.
          const auto fallback = std::exchange(owner.fallback, std::nullopt);
          (void)watch_tree(id, *fallback);
        }
      }
    }
  }
}

}  // namespace quillpane::worktree
