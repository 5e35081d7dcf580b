/*
 * Runs blocking GET requests through libcurl, either into a string or straight into a descriptor.
 * Both public requests build their header list first, get a handle with the shared limits from
 * open, add their own write callback and then go through perform. The URL rule is applied in open,
 * before a handle exists, and libcurl's protocol options repeat it for redirects. During a
 * download the callback and http_download share a Sink, which carries a failed write's errno past
 * libcurl.
 */
#include "updater/http.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "base/os_error.hpp"

namespace quillpane::updater {
namespace {

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlText {
  void operator()(char* p) const { curl_free(p); }
};

// Global set-up must not run twice at once, so first requests from several threads wait here for a
// single call.
void init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string refused(const std::string& url) {
  return "Refused to connect to " + url + ": only https, or http on this machine";
}

using Easy = std::unique_ptr<CURL, EasyFree>;
using List = std::unique_ptr<curl_slist, ListFree>;

// The handle keeps a bare pointer to the header list, so the caller's List must outlive the
// returned Easy. Both callers declare the list first, which destroys it last.
Result<Easy> open(const std::string& url, List& headers) {
  init_once();
  if (!allowed_url(url)) return err(refused(url));
  Easy easy(curl_easy_init());
  if (!easy) return err("Could not start an HTTP request");
  CURL* c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // This also covers requests that began on plain http: a loopback service may redirect to https,
  // but not to another http address.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  // A stalled transfer ends instead of hanging the page's progress.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit above, a transfer averaging under 1 byte per second for 60 seconds is
  // ended. A slow but moving download has no overall deadline.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "QuillPane-updater/" QUILLPANE_VERSION);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  return easy;
}

List header_list(const std::vector<std::string>& headers) {
  List list;
  for (const auto& h : headers) {
    // Appending to a list that has entries returns the same head. Ownership is therefore released
    // before the reset, which would otherwise free the very list it is about to hold.
    curl_slist* next = curl_slist_append(list.get(), h.c_str());
    if (next) {
      (void)list.release();
      list.reset(next);
    }
  }
  return list;
}

// A redirect to a forbidden scheme surfaces as CURLE_UNSUPPORTED_PROTOCOL, and the message then
// names the URL first asked for, not the redirect's target. The buffer must start out zeroed,
// since an empty one selects libcurl's general text for the code.
Status perform(CURL* c, const std::string& url, const char* error_buffer) {
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) return {};
  if (rc == CURLE_UNSUPPORTED_PROTOCOL) return err(refused(url));
  return err(*error_buffer ? error_buffer : curl_easy_strerror(rc));
}

size_t append_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// State of one download, reached through the callback's user pointer. It borrows all it points to,
// so it must not outlast http_download's frame.
struct Sink {
  int fd;
  const DownloadCallbacks* callbacks;
  CURL* easy;
  bool started = false;
  int write_errno = 0;
};

// libcurl calls this for each piece of the body. Returning less than the piece's full length would
// abort the transfer, so a body with a non-2xx status is reported as consumed and http_download
// can still name the status.
size_t write_to_fd(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t total = size * count;
  long status = 0;
  curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) return total;  // an error page is not the update
  if (!sink->started) {
    sink->started = true;
    // The length stays -1 when the server sends none, and the callback then gets nullopt. As this
    // runs on the first piece, an empty body triggers neither callback.
    curl_off_t length = -1;
    curl_easy_getinfo(sink->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (sink->callbacks->started)
      sink->callbacks->started(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt);
  }
  for (size_t done = 0; done < total;) {
    const ssize_t n = ::write(sink->fd, data + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved at once because later calls may change errno before http_download reads it.
      sink->write_errno = errno;
      return CURL_WRITEFUNC_ERROR;
    }
    done += static_cast<size_t>(n);
  }
  if (sink->callbacks->chunk) sink->callbacks->chunk(total);
  return total;
}

}  // namespace

bool allowed_url(const std::string& url) {
  std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme_raw = nullptr;
  char* host_raw = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme_raw, 0) != CURLUE_OK) return false;
  std::unique_ptr<char, CurlText> scheme(scheme_raw);
  if (std::string_view(scheme.get()) == "https") return true;
  if (std::string_view(scheme.get()) != "http") return false;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &host_raw, 0) != CURLUE_OK) return false;
  std::unique_ptr<char, CurlText> host(host_raw);
  const std::string_view h(host.get());
  return h == "localhost" || h == "127.0.0.1" || h == "[::1]";
}

// Any HTTP status counts as success here, a 500 included, and judging it is left to the caller.
// The 60 second limit covers the whole request.
Result<HttpAnswer> http_get(const std::string& url, const std::vector<std::string>& headers) {
  List list = header_list(headers);
  Easy easy = TRY(open(url, list));
  char error_buffer[CURL_ERROR_SIZE] = {};
  HttpAnswer answer;
  curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer.body);
  TRY(perform(easy.get(), url, error_buffer));
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

Status http_download(const std::string& url, int fd, const DownloadCallbacks& callbacks) {
  List list = header_list({"Accept: application/octet-stream"});
  Easy easy = TRY(open(url, list));
  char error_buffer[CURL_ERROR_SIZE] = {};
  Sink sink{fd, &callbacks, easy.get()};
  curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, write_to_fd);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
  const Status done = perform(easy.get(), url, error_buffer);
  // Checked before the transfer's own result, because a failed write also makes perform fail, with
  // a text that lacks the system's reason. A transfer that went through can still carry an error
  // status, hence the last check.
  if (sink.write_errno) return err("Could not write the download: " + os_error(sink.write_errno));
  if (!done) return done;
  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) return err("Download failed with status " + std::to_string(status));
  return {};
}

}  // namespace quillpane::updater
