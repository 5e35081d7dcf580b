#pragma once
// The page bridge's clipboard channels, served for the application's pages
// only (messages from any other page are ignored or answered with nothing):
// - "edit": copy, cut, paste, select all, undo and redo by name. Pages bind
//   their shortcuts to the Super key (reported to them as meta); the edit keys
//   of that family belong to the application menu elsewhere, so the bridge
//   hands those the page leaves unhandled to the web view's editing commands
//   (a page cannot paste by itself).
// - "selection": answers the primary selection's text ("" when none). A
//   middle-click paste event carries the clipboard's text in WebKitGTK, not the
//   selection's that a plain text field inserts, so pages that paste from the
//   event (terminals) read the selection here.
#include <string_view>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

inline constexpr const char* kEditMessageHandler = "edit";
inline constexpr const char* kSelectionMessageHandler = "selection";

// Whether `name` is one of the editing commands pages may ask for.
bool is_page_editing_command(std::string_view name);

// Serves both channels of the pages in `view` through `content`.
void install_page_clipboard(WebKitUserContentManager* content, WebKitWebView* view);

}  // namespace quillpane::shell::gtk
