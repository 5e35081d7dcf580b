#pragma once
// What a window shows in place of a page that keeps failing (its web process
// died again and again): the reason, and a button that loads the page anew.
// Main thread only.
#include <string>

#include <webkit2/webkit2.h>

namespace quillpane::shell {

// `reason` says what happened to the page's process ("crashed", ...).
void show_page_failure(WebKitWebView* view, const std::string& reason);

}  // namespace quillpane::shell
