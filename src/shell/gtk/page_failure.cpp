/*
 * Builds a static page with the reason and a reload link, and loads it in the view as alternate
 * content for the failed page's address.
 */
#include "shell/gtk/page_failure.hpp"

#include <memory>

namespace quillpane::shell {
namespace {

// Quotes are escaped along with angle brackets and ampersands, so the result fits both the
// paragraph and the quoted href. The returned buffer belongs to the caller and is freed here after
// the copy.
std::string escaped(const std::string& text) {
  std::unique_ptr<gchar, decltype(&g_free)> markup(g_markup_escape_text(text.c_str(), -1), g_free);
  return markup.get();
}

}  // namespace

void show_page_failure(WebKitWebView* view, const std::string& reason) {
  // The view owns this string and has none before its first load. It is copied because the load
  // below may replace it.
  const char* uri = webkit_web_view_get_uri(view);
  const std::string page = uri ? uri : "";
  // No script: the link loads the window's own page again.
  const std::string html =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Page stopped</title><style>"
      "body{margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
      "background:#1e1e2e;color:#cdd6f4;font:14px system-ui,sans-serif}"
      "main{max-width:30em;text-align:center}h1{font-size:18px;font-weight:600}"
      "a{display:inline-block;margin-top:12px;padding:8px 20px;border-radius:6px;background:#89b4fa;"
      "color:#1e1e2e;text-decoration:none;font-weight:600}"
      "</style></head><body><main><h1>This window stopped working</h1><p>Its page " +
      escaped(reason) +
      " several times in a row. Terminals and data are safe: they keep running in the application.</p>"
      "<a id=\"reload\" href=\"" +
      escaped(page) + "\">Reload</a></main></body></html>";
  webkit_web_view_load_alternate_html(view, html.c_str(), page.c_str(), nullptr);
}

}  // namespace quillpane::shell
