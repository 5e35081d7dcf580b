/*
 * Filters WebKit's default context menu just before it is shown. keep_editing_entries marks
 * unwanted entries and stray separators in one pass, then removes them from the menu in place. Its
 * result decides whether the signal handler lets the menu appear.
 */
#include "shell/gtk/context_menu.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quillpane::shell::gtk {
namespace {

// A list of what to remove: an action missing here stays in the menu, as do custom entries.
constexpr std::array kReplacesThePage = {
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
    WEBKIT_CONTEXT_MENU_ACTION_STOP,
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
};

bool replaces_the_page(WebKitContextMenuItem* item) {
  const auto action = webkit_context_menu_item_get_stock_action(item);
  return std::find(kReplacesThePage.begin(), kReplacesThePage.end(), action) != kReplacesThePage.end();
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return keep_editing_entries(menu) ? FALSE : TRUE;  // TRUE: no menu
}

}  // namespace

bool keep_editing_entries(WebKitContextMenu* menu) {
  // Removing an entry changes the menu's own list, so the walk uses a copy and the removals wait
  // until it is done.
  std::vector<WebKitContextMenuItem*> items;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next)
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(node->data));

  std::vector<WebKitContextMenuItem*> removed;
  bool separator_allowed = false;  // none first, none twice
  WebKitContextMenuItem* last_kept = nullptr;
  for (auto* item : items) {
    const bool separator = webkit_context_menu_item_is_separator(item);
    // Back, separator, Copy, separator, Reload: Back goes, the first separator goes because
    // nothing was kept before it, Copy and the second separator stay, and Reload goes. The check
    // after the loop then drops that last separator, leaving Copy.
    if (separator ? !separator_allowed : replaces_the_page(item)) {
      removed.push_back(item);
      continue;
    }
    separator_allowed = !separator;
    last_kept = item;
  }
  // Doubled separators are never kept, so at most one can be left at the end.
  if (last_kept && webkit_context_menu_item_is_separator(last_kept)) removed.push_back(last_kept);
  for (auto* item : removed) webkit_context_menu_remove(menu, item);
  return webkit_context_menu_get_n_items(menu) > 0;
}

void install_context_menu_filter(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace quillpane::shell::gtk
