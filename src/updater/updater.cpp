/*
 * Looks for a newer release at the configured endpoints and installs one over the running
 * program's file. check hands each HTTP answer to read_check_answer and stops at the first usable
 * one. download_and_install fetches the archive into a file beside the executable and passes its
 * path to install_archive, which checks the signature, extracts the program and swaps it in last.
 * A step that fails returns early, before the swap is reached.
 */
#include "updater/updater.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/files/regular_file.hpp"
#include "base/logging.hpp"
#include "base/os_error.hpp"
#include "updater/archive.hpp"
#include "updater/http.hpp"
#include "updater/install.hpp"
#include "updater/signature.hpp"
#include "updater/version.hpp"

namespace quillpane::updater {
namespace {

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::updater"); }

// Far above any build of the application; a bound so a hostile answer cannot exhaust memory.
constexpr std::size_t kMaxArchiveBytes = 512u << 20;

}  // namespace

Result<std::optional<Release>> read_check_answer(long status, std::string_view body, std::string_view current_version) {
  // 204 lies inside the 2xx range but has no body, so it is taken before the range test and never
  // reaches parse_release.
  if (status == 204) return std::optional<Release>();
  if (status < 200 || status >= 300) return err(kNoValidRelease);
  Release release = TRY(parse_release(body));
  auto offered = parse_version(release.version);
  // An unreadable offered version counts as a bad answer from the endpoint, whereas an unreadable
  // current version returns parse_version's own error.
  if (!offered) return err(kNoValidRelease);
  const Version current = TRY(parse_version(current_version));
  // With 1.2.3 running, an offer of 1.2.3+build.7 compares as 0 and yields no release; 1.3.0 is
  // passed on.
  if (compare(*offered, current) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(release));
}

Result<std::optional<Release>> check(const UpdaterOptions& options) {
  // A failed request is logged but does not change this text, so an empty endpoint list or
  // unreachable endpoints end in kNoValidRelease.
  std::string last_error = kNoValidRelease;
  for (const auto& endpoint : options.endpoints) {
    auto answer = http_get(endpoint, {"Accept: application/json"});
    if (!answer) {
      log()->warn("update check at {} failed: {}", endpoint, answer.error());
      continue;
    }
    auto release = read_check_answer(answer->status, answer->body, options.current_version);
    // "Nothing newer" is a success too, and later endpoints are then not asked.
    if (release) return release;
    log()->warn("update check at {}: {}", endpoint, release.error());
    last_error = release.error();
  }
  return err(last_error);
}

Status install_archive(const UpdaterOptions& options, const std::filesystem::path& archive,
                       const std::string& signature_base64) {
  const std::string signature = TRY(decode_base64(signature_base64, "The update's signature"));
  // verify_signature takes the data in one piece, hence the read into memory with a bound of 512
  // MiB.
  const std::string data = TRY(files::read_regular_file(archive.string(), kMaxArchiveBytes));
  TRY(verify_signature(options.public_key_text, signature, data));
  auto replacement = TRY(FileBeside::create(options.executable, ".new"));
  TRY(extract_executable(archive, replacement.fd()));
  return replace_executable(options.executable, std::move(replacement));
}

Status download_and_install(const UpdaterOptions& options, const Release& release, const InstallEvents& events) {
  auto download = TRY(FileBeside::create(options.executable, ".tar.gz"));
  TRY(http_download(release.url, download.fd(), {events.started, events.progress}));
  // Flushing to disk brings out delayed write errors before the download is reported as finished.
  if (::fsync(download.fd()) != 0) return err("Could not write the download: " + os_error(errno));
  // Calling an empty std::function throws, so the test lets a caller leave this event unset.
  if (events.finished) events.finished();
  return install_archive(options, download.path(), release.signature);
}

}  // namespace quillpane::updater
