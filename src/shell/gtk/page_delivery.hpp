#pragma once
// A web view's page as the taker of its window's events: deliveries and
// releases run as asynchronous script calls into the page bridge. Main thread.
#include <memory>

#include "shell/gtk/event_outbox.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

// A call's completion runs once, also when the view is destroyed meanwhile
// (with nothing held then).
std::unique_ptr<EventPage> web_view_event_page(WebKitWebView* view);

}  // namespace quillpane::shell::gtk
