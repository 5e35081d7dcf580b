#pragma once
// The update service's answer: the release description and the download it
// names for this platform.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillpane::updater {

// This platform's key in a release's `platforms`; the entry with the bundle
// type appended ("linux-x86_64-tar.gz") is preferred over the bare one.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
inline constexpr std::string_view kBundleType = "tar.gz";

struct Release {
  std::string version;
  std::string notes;     // may be empty
  std::string pub_date;  // may be empty
  std::string url;       // the archive to download
  std::string signature; // Base64 of the minisign signature text
};

inline constexpr const char* kNoValidRelease = "Could not fetch a valid release JSON from the remote";

// Reads a successful answer's body. Errors: kNoValidRelease (not a JSON
// object, no version); "The platform {key} was not found in the release's
// platforms" (no direct download and no entry for this platform);
// "The release's download for {key} names no url or no signature".
Result<Release> parse_release(std::string_view body);

}  // namespace quillpane::updater
