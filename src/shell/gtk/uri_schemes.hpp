#pragma once
// The URL schemes that the shell serves to its web views: "app" (the
// application's assets and pages) and "asset" (local files by path, for
// display only). Requests arrive on the main thread; local files are read on
// a worker and their requests finished back on the main thread.
#include <cstddef>
#include <memory>

#include <webkit2/webkit2.h>

#include "shell/shell.hpp"

namespace quillpane::shell::gtk {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAssetScheme = "asset";
// The largest local file served (note attachments are images and documents).
inline constexpr std::size_t kMaxAssetBytes = 50 * 1024 * 1024;
// The origin of every application page, and the start of their addresses.
inline constexpr const char* kAppOrigin = "app://localhost";
inline constexpr const char* kAppPrefix = "app://localhost/";

// Whether the view shows one of the application's own pages: only those may
// reach native code (a page that navigated elsewhere gets nothing).
bool is_application_page(WebKitWebView* view);

// Registers both schemes on the context, which keeps `assets` as long as it needs it.
void register_uri_schemes(WebKitWebContext* context, std::shared_ptr<const AssetHandler> assets);

}  // namespace quillpane::shell::gtk
