// The updater's calls from pages ("plugin:updater|…", after the permission
// set) and the service address the pages read release notes from. Check and
// download run on the blocking pool; an offered release waits by its handle
// until the page asks for it.
#include <map>
#include <mutex>

#include "commands/command_lists.hpp"
#include "lib/context/updater.hpp"
#include "updater/executable.hpp"
#include "updater/updater.hpp"

namespace quillpane::commands {
namespace {

using dispatcher::reply;
using dispatcher::reply_error;
using nlohmann::json;

// Delivered to the window that asked for the download.
constexpr const char* kProgressEvent = "shell://updater-progress";

// Keeps offered releases between a check and the later download call. The lock is needed because
// both run on pool threads and may overlap. Handles start at 1 and each check that finds a release
// adds a new one; entries are not erased, so a page can use the same handle again after a failed
// download.
class OfferedReleases {
 public:
  uint32_t add(updater::Release release) {
    std::lock_guard lock(mutex_);
    releases_.emplace(++last_, std::move(release));
    return last_;
  }
  // Returns a copy, so the lock is released before a long download starts and the caller holds no
  // reference into the map.
  std::optional<updater::Release> find(uint32_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = releases_.find(rid);
    return it == releases_.end() ? std::nullopt : std::optional(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint32_t, updater::Release> releases_;
  uint32_t last_ = 0;
};

// One registry for the whole process, created on first use; C++ makes that creation thread-safe.
OfferedReleases& offered() {
  static OfferedReleases releases;
  return releases;
}

// Built afresh for each call. An absent configuration is an error here, before any network work.
Result<updater::UpdaterOptions> options(const App& app) {
  const auto* config = updater::UPDATER.get();
  if (!config) return err("The updater is not configured");
  return updater::UpdaterOptions{config->endpoints, config->public_key_text, app.context.package.version,
                                 updater::installed_executable()};
}

void check(App& app, shell::Invocation& call) {
  auto opts = options(app);
  if (!opts) return reply_error(call, opts.error());
  auto release = updater::check(*opts);
  if (!release) return reply_error(call, release.error());
  // Two layers: a failed result was handled above, while a successful but empty one means there is
  // no update, which the page sees as null.
  if (!*release) return call.responder->resolve_null();
  const auto& r = **release;
  // Empty date and notes are sent as null, so the page can tell a missing value from text.
  call.responder->resolve(json{{"rid", offered().add(r)},
                               {"currentVersion", opts->current_version},
                               {"version", r.version},
                               {"date", r.pub_date.empty() ? json() : json(r.pub_date)},
                               {"body", r.notes.empty() ? json() : json(r.notes)}});
}

void download_and_install(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto rid = in.required<uint32_t>("rid");
  if (!rid) return reply_error(call, rid.error());
  auto release = offered().find(*rid);
  if (!release) return reply_error(call, "No update is offered under handle " + std::to_string(*rid));
  auto opts = options(app);
  if (!opts) return reply_error(call, opts.error());
  // Checked before the download, since there would be nowhere to install the result.
  if (opts->executable.empty()) return reply_error(call, "The installed program's location is not known");

  // A null data leaves the key out, so Finished carries only rid and event. The delivery result is
  // dropped on purpose: a window closed midway must not stop the installation.
  const auto emit = [&app, window = call.window, id = *rid](const char* event, json data) {
    json payload = {{"rid", id}, {"event", event}};
    if (!data.is_null()) payload["data"] = std::move(data);
    (void)app.shell.emit_to(window, kProgressEvent, payload);
  };
  updater::InstallEvents events;
  // These callbacks refer to locals of this handler, so they must not be kept after it returns. An
  // unknown download size is reported as a null contentLength.
  events.started = [&](std::optional<uint64_t> length) {
    emit("Started", {{"contentLength", length ? json(*length) : json()}});
  };
  events.progress = [&](size_t chunk) { emit("Progress", {{"chunkLength", chunk}}); };
  events.finished = [&] { emit("Finished", nullptr); };
  reply(call, updater::download_and_install(*opts, *release, events));
}

void get_service_url(App&, shell::Invocation& call) {
  const auto* config = updater::UPDATER.get();
  if (!config) return reply_error(call, "The updater is not configured");
  reply(call, config->service_url);
}

}  // namespace

dispatcher::CommandList updater_commands() {
  using dispatcher::Mode;
  // None of these names a queue, so they have no set order among themselves. The service address
  // is a plain configuration read and is answered synchronously.
  return {
      {"plugin:updater|check", Mode::Blocking, check, {}},
      {"plugin:updater|download_and_install", Mode::Blocking, download_and_install, {}},
      {"get_service_url", Mode::Sync, get_service_url, {}},
  };
}

}  // namespace quillpane::commands
