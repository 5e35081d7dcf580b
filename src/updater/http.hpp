#pragma once
// HTTP GET over libcurl for the updater: TLS verified, redirects only to
// https, and plain http only to this machine (a local test service).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillpane::updater {

// Whether the updater may ask `url`: https anywhere, http only on a loopback
// host (localhost, 127.0.0.1, [::1]).
bool allowed_url(const std::string& url);

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Error: "Refused to connect to {url}: only https, or http on this machine"
// or libcurl's text.
Result<HttpAnswer> http_get(const std::string& url, const std::vector<std::string>& headers);

struct DownloadCallbacks {
  std::function<void(std::optional<uint64_t> content_length)> started;
  std::function<void(size_t chunk_length)> chunk;
};

// Streams a successful answer's body into `fd`. Errors as http_get, and
// "Download failed with status {status}" or "Could not write the download: {reason}".
Status http_download(const std::string& url, int fd, const DownloadCallbacks& callbacks);

}  // namespace quillpane::updater
