#include "worktree/watcher.hpp"

#include <filesystem>

#include <asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "base/runtime.hpp"

#include "base/text/path_text.hpp"

namespace quillpane::worktree {

// At most one notice per interval: the first change of a quiet spell is
// announced at once, and changes that arrive within the interval after a notice
// are announced together once it has passed. Without that closing notice the
// last step of a burst (git writing a new worktree's HEAD right after making
// its folder) would never reach the windows.
struct Watchers::Notifier : std::enable_shared_from_this<Notifier> {
  Notifier(std::string root, shell::Shell& shell_)
      : root_path(std::move(root)),
        shell(shell_),
        timer(runtime::shared().workers()),
        // So that the first change after the start is always announced.
        last_notice(std::chrono::steady_clock::now() - std::chrono::seconds(10)) {}

  // Runs on the watcher thread; emits while holding the throttle lock so two
  // close events cannot both pass.
  void on_change() {
    std::lock_guard lock(mutex);
    if (stopped || closing_notice_due) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_notice >= kNoticeInterval) return announce(now);
    closing_notice_due = true;
    timer.expires_at(last_notice + kNoticeInterval);
    timer.async_wait([self = shared_from_this()](const std::error_code& ec) {
      if (ec) return;
      std::lock_guard lock(self->mutex);
      self->closing_notice_due = false;
      if (!self->stopped) self->announce(std::chrono::steady_clock::now());
    });
  }

  void stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    timer.cancel();
  }

  const std::string root_path;
  shell::Shell& shell;
  std::mutex mutex;
  asio::steady_timer timer;
  std::chrono::steady_clock::time_point last_notice;
  bool closing_notice_due = false;
  bool stopped = false;

 private:
  void announce(std::chrono::steady_clock::time_point now) {
    last_notice = now;
    (void)shell.emit(kWorktreesChangedEvent, nlohmann::json{{"rootPath", root_path}});
  }
};

struct Watchers::Entry {
  Entry(InotifyHub& hub_, InotifyHub::WatchId id_, std::shared_ptr<Notifier> notifier_)
      : hub(hub_), id(id_), notifier(std::move(notifier_)) {}
  ~Entry() {
    hub.remove(id);
    // A callback still under way finishes before this returns, and none follows.
    notifier->stop();
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  InotifyHub& hub;
  InotifyHub::WatchId id;
  std::shared_ptr<Notifier> notifier;
};

Watchers::Watchers() = default;
Watchers::~Watchers() { stop_all(); }

Status Watchers::start(const std::string& root_path, shell::Shell& shell) {
  std::lock_guard lock(mutex_);
  if (entries_.contains(root_path)) return {};

  const auto git_dir = text::join_path(root_path, ".git");
  const auto worktrees_dir = text::join_path(git_dir, "worktrees");
  auto notifier = std::make_shared<Notifier>(root_path, shell);

  if (auto started = hub_.start(); !started) return err("Failed to create watcher: " + started.error());

  // With linked worktrees, only their metadata folder is watched. When git
  // removes it with the last linked worktree, the watch moves to ".git" so a
  // later "git worktree add" is still seen.
  std::error_code ec;
  const bool has_worktrees = std::filesystem::exists(worktrees_dir, ec);
  auto id = has_worktrees ? hub_.add(worktrees_dir, git_dir, [notifier] { notifier->on_change(); })
                          : hub_.add(git_dir, std::nullopt, [notifier] { notifier->on_change(); });
  if (!id) return err("Failed to start watching: " + id.error());

  entries_.emplace(root_path, std::make_unique<Entry>(hub_, *id, std::move(notifier)));
  return {};
}

void Watchers::stop(const std::string& root_path) {
  std::lock_guard lock(mutex_);
  entries_.erase(root_path);
}

void Watchers::stop_all() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

bool Watchers::is_watching(const std::string& root_path) {
  std::lock_guard lock(mutex_);
  return entries_.contains(root_path);
}

std::size_t Watchers::watched_folder_count(const std::string& root_path) {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(root_path);
  return entry == entries_.end() ? 0 : hub_.folder_count(entry->second->id);
}

Watchers WATCHERS;

Status start_watching(const std::string& root_path, shell::Shell& shell) {
  return WATCHERS.start(root_path, shell);
}

void stop_watching(const std::string& root_path) { WATCHERS.stop(root_path); }

}  // namespace quillpane::worktree
