#pragma once
// The updater's two operations: ask the service whether a newer release
// exists, and download, verify and install one. Both block (network, disk):
// run them off the main thread. They hold no lock and call nothing of the
// shell; events go through the callbacks on the calling thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "updater/release.hpp"

namespace quillpane::updater {

struct UpdaterOptions {
  std::vector<std::string> endpoints;
  std::string public_key_text;  // the two-line minisign public key
  std::string current_version;
  std::filesystem::path executable;  // the installed program that an update replaces
};

// The newer release offered, or none (status 204, or a version not newer).
// Errors: kNoValidRelease when no endpoint gives a usable answer, the
// release's own errors (release.hpp).
Result<std::optional<Release>> check(const UpdaterOptions& options);

// Reads one endpoint's answer.
Result<std::optional<Release>> read_check_answer(long status, std::string_view body, std::string_view current_version);

struct InstallEvents {
  std::function<void(std::optional<uint64_t> content_length)> started;
  std::function<void(size_t chunk_length)> progress;
  std::function<void()> finished;  // downloaded; verification and installation follow
};

// Downloads the release's archive beside the executable, verifies its
// signature against the configured key, and puts its `quillpane` in place of
// the executable. Any failure leaves the executable as it was.
Status download_and_install(const UpdaterOptions& options, const Release& release, const InstallEvents& events);

// Verifies an archive already on disk and installs it (the second half of
// download_and_install).
Status install_archive(const UpdaterOptions& options, const std::filesystem::path& archive,
                       const std::string& signature_base64);

}  // namespace quillpane::updater
