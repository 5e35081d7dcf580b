/*
 * Answers requests on two custom URI schemes of a web context. The application scheme calls the
 * asset handler on the main thread and answers at once; the asset scheme maps the request to a
 * local file, reads it on a worker through a GTask and finishes back on the main thread. Success
 * and failure both end in the same two helpers, which wrap the bytes in a stream and build the
 * WebKit response. A separate check tells whether a view is on an application page.
 */
#include "shell/gtk/uri_schemes.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gio/gio.h>

#include "base/files/regular_file.hpp"
#include "base/logging.hpp"
#include "shell/gtk/asset_path.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_thread.hpp"

namespace quillpane::shell::gtk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::shell"); }


// Completes the request, so it may run only once for each. The length must match the bytes in the
// stream, and the null reason leaves the status with its standard phrase.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, int status,
            const std::string& content_type, const Headers& headers) {
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, length));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // Explicit headers replace the implicit ones, so the content type goes in too
  // (pages read it from fetch answers).
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : headers)
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes it
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void free_string(gpointer data) { std::unique_ptr<std::string> owned(static_cast<std::string*>(data)); }

void finish_with_bytes(WebKitURISchemeRequest* request, std::string body, int status,
                       const std::string& content_type, const Headers& headers) {
  auto owned = std::make_unique<std::string>(std::move(body));
  // Size and pointer are read after the move, because a short string keeps its characters inside
  // the object and they get a new address with it.
  const gsize size = owned->size();
  const char* data = owned->data();
  // The stream can be read after this function returns, so the bytes own the string and
  // free_string deletes it with their last reference. This hands the body over without another
  // copy.
  GBytes* bytes = g_bytes_new_with_free_func(data, size, &free_string, owned.release());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes; this drops only the local one.
  g_bytes_unref(bytes);
  finish(request, stream.get(), static_cast<gint64>(size), status, content_type, headers);
}

// Each failure is sent as 404, whatever its cause, with the error text as the body.
void finish_with_error(WebKitURISchemeRequest* request, const std::string& error,
                       const Headers& headers) {
  finish_with_bytes(request, error, 404, "text/plain; charset=utf-8", headers);
}

// A prefix test, so that "text/html; charset=utf-8" counts as well.
bool is_html(const std::string& content_type) {
  return content_type.starts_with("text/html");
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
  assert_main_thread("serve_app");
  const auto& assets = *static_cast<std::shared_ptr<const AssetHandler>*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // This error stays in place when no handler was registered, since the call below is then
  // skipped.
  Result<ServedAsset> asset = err("no asset handler");
  if (*assets) {
    // An exception must not unwind through the C code that calls this function, so it becomes an
    // ordinary error result.
    try {
      asset = (*assets)(path ? path : "/");
    } catch (const std::exception& e) {
      asset = err(e.what());
    }
  }
  if (!asset) {
    log()->warn("app scheme: {}", asset.error());
    finish_with_error(request, asset.error(), {});
    return;
  }
  Headers headers;
  // A policy that comes with another content type is not sent.
  if (asset->content_security_policy && is_html(asset->content_type))
    headers.emplace_back("Content-Security-Policy", *asset->content_security_policy);
  finish_with_bytes(request, std::move(asset->bytes), 200, asset->content_type, headers);
}

// Guesses from the file name alone, as no data is passed, and falls back to a generic binary type
// when either step gives nothing.
std::string mime_type_for(const std::string& path) {
  std::unique_ptr<char, decltype(&g_free)> content_type(
      g_content_type_guess(path.c_str(), nullptr, 0, nullptr), &g_free);
  if (!content_type) return "application/octet-stream";
  std::unique_ptr<char, decltype(&g_free)> mime(g_content_type_get_mime_type(content_type.get()),
                                                &g_free);
  return mime ? mime.get() : "application/octet-stream";
}

// Local files are shown, never run: a page served from one gets no script,
// no connections and no plugins, also when it is opened on its own.
constexpr const char* kAssetPolicy =
    "default-src 'none'; img-src 'self' data:; media-src 'self'; style-src 'unsafe-inline'; sandbox";

Headers asset_headers() {
  // Pages on the application scheme fetch these cross-origin.
  return {{"Access-Control-Allow-Origin", kAppOrigin},
          {"Content-Security-Policy", kAssetPolicy},
          {"X-Content-Type-Options", "nosniff"}};
}

// One local-file request while its file is read on a worker thread.
struct AssetRead {
  std::string path;
  // Holds the file's contents or the reason for failure; the content type is filled in only after
  // a successful read.
  Result<std::string> bytes = err("not read");
  std::string content_type;
};

// Runs on the worker and writes only to the AssetRead, which the main thread leaves alone until
// the task returns. The task reports TRUE even when the read failed, so finish_asset has to look
// at the bytes for the outcome.
void read_asset(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* read = static_cast<AssetRead*>(data);
  read->bytes = files::read_regular_file(read->path, kMaxAssetBytes);
  if (read->bytes) read->content_type = mime_type_for(read->path);
  g_task_return_boolean(task, TRUE);
}

// Back on the main thread (the context the task was made on).
void finish_asset(GObject*, GAsyncResult* result, gpointer data) {
  assert_main_thread("finish_asset");
  // Takes over the reference that serve_asset added, and so releases the request on both paths
  // below.
  GObjectPtr<WebKitURISchemeRequest> request(static_cast<WebKitURISchemeRequest*>(data));
  auto* read = static_cast<AssetRead*>(g_task_get_task_data(G_TASK(result)));
  if (!read->bytes) {
    log()->warn("asset scheme: {}", read->bytes.error());
    finish_with_error(request.get(), read->bytes.error(), asset_headers());
    return;
  }
  // The contents can be moved out because the AssetRead is not used again before the task frees
  // it.
  finish_with_bytes(request.get(), std::move(read->bytes).value(), 200, read->content_type, asset_headers());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  assert_main_thread("serve_asset");
  const char* request_path = webkit_uri_scheme_request_get_path(request);
  auto path = asset_file_path(request_path ? request_path : "");
  if (!path) {
    log()->warn("asset scheme: {}", path.error());
    finish_with_error(request, path.error(), asset_headers());
    return;
  }
  // The file may be a pipe, a device or on a stalled disk: it is opened and
  // read on a worker, and the request finished here once that is done.
  GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, &finish_asset, g_object_ref(request)));
  // The reference added above keeps the request alive until finish_asset, after this handler has
  // returned.
  auto read = std::make_unique<AssetRead>(AssetRead{std::move(path).value()});
  // The task owns the AssetRead from here and deletes it when the task itself is freed, which is
  // after finish_asset has used it.
  g_task_set_task_data(task.get(), read.release(),
                       [](gpointer data) { std::unique_ptr<AssetRead> owned(static_cast<AssetRead*>(data)); });
  // The running task keeps its own reference, so the local one can go when this function returns.
  g_task_run_in_thread(task.get(), &read_asset);
}

// Counterpart of the release in register_uri_schemes: it deletes the heap-held shared pointer and
// with it that share of the handler.
void release_assets(gpointer data) {
  std::unique_ptr<std::shared_ptr<const AssetHandler>> owned(
      static_cast<std::shared_ptr<const AssetHandler>*>(data));
}

}  // namespace

void register_uri_schemes(WebKitWebContext* context, std::shared_ptr<const AssetHandler> assets) {
  // A C callback gets a single pointer, so the shared pointer itself is put on the heap. It keeps
  // the handler alive until WebKit calls release_assets.
  auto owned = std::make_unique<std::shared_ptr<const AssetHandler>>(std::move(assets));
  webkit_web_context_register_uri_scheme(context, kAppScheme, &serve_app, owned.release(),
                                         &release_assets);
  webkit_web_context_register_uri_scheme(context, kAssetScheme, &serve_asset, nullptr, nullptr);
}

// Judges by the address the view has at the moment of the call, so the answer can change with
// navigation. A view without an address is not an application page.
bool is_application_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string_view(uri).starts_with(kAppPrefix);
}

}  // namespace quillpane::shell::gtk
