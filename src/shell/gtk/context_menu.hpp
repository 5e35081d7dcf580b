#pragma once
// The web view's own context menu, where the page opens none of its own. An
// application page is not a browser tab: going back, reloading or opening a
// link in the window would replace the page (and its terminals' state), so
// such entries are taken out and only the editing ones (copy, paste, spelling,
// input methods) remain; a menu left with nothing is not shown.
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

// Removes navigation, new-window and download entries and the separators
// left doubled or at an end. Returns whether anything is left to show.
bool keep_editing_entries(WebKitContextMenu* menu);

// Applies keep_editing_entries to every context menu of the view.
void install_context_menu_filter(WebKitWebView* view);

}  // namespace quillpane::shell::gtk
