#pragma once
// The page bridge's "clipboardImage" channel: answers the clipboard's image as
// a base64 PNG text ("" when the clipboard holds none), for the application's
// pages only. WebKitGTK hands a pasted image to the page's paste event as an
// inserted blob: image, never as a file, so pages that store pasted images ask
// here. Main thread only; the clipboard's owner is asked without blocking the
// loop.

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

inline constexpr const char* kClipboardImageMessageHandler = "clipboardImage";

void install_clipboard_image(WebKitUserContentManager* content, WebKitWebView* view);

}  // namespace quillpane::shell::gtk
