#pragma once
// Copy, cut, paste, select all, undo and redo asked for by the page bridge.
// Pages bind their shortcuts to the Super key (reported to them as meta); the
// edit keys of that family belong to the application menu elsewhere, so the
// bridge hands those the page leaves unhandled to the web view's editing
// commands here (a page cannot paste by itself).
#include <string_view>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

// The bridge's message channel: the message is the command's name.
inline constexpr const char* kEditMessageHandler = "edit";

// Whether `name` is one of the editing commands pages may ask for.
bool is_page_editing_command(std::string_view name);

// Runs the editing commands that the application's pages in `view` ask for
// through `content`; messages from other pages are ignored.
void install_edit_commands(WebKitUserContentManager* content, WebKitWebView* view);

}  // namespace quillpane::shell::gtk
