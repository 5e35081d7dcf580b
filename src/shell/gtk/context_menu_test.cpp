/*
 * Builds real WebKit menus from lists of actions, filters them with keep_editing_entries and
 * compares what is left. The filter changes the menu in place, so its return value is checked
 * first and the remaining entries are read from the same menu afterwards.
 */
#include "shell/gtk/context_menu.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace quillpane::shell::gtk {
namespace {

// Stands for a separator both when a case's menu is built and when the result is read back, so the
// two lists compare directly.
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// The menu's entries as their actions, separators as NO_ACTION.
std::vector<WebKitContextMenuAction> entries(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> out;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    out.push_back(webkit_context_menu_item_is_separator(item) ? kSeparator
                                                                : webkit_context_menu_item_get_stock_action(item));
  }
  return out;
}

TEST(ContextMenu, KeepsEditingEntriesOnly) {
  struct Case {
    const char* name;
    std::vector<WebKitContextMenuAction> menu;
    std::vector<WebKitContextMenuAction> kept;
    bool shown;
  };
  // In the last case Reload goes, and the separator after it with it, since it would come first.
  // Copy and its separator stay. Back goes, so the next separator would be doubled and goes too.
  // Select All stays, and its separator is kept until Open Image is removed and leaves it at the
  // end.
  const std::vector<Case> cases = {
      {"a plain page area: navigation only, no menu",
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_STOP,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
       {},
       false},
      {"a text field keeps its editing entries",
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
       true},
      {"a link keeps copying its address, not opening or downloading it",
       {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
       {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
       true},
      {"separators left at an end or doubled go",
       {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_COPY, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW},
       {WEBKIT_CONTEXT_MENU_ACTION_COPY, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
       true},
  };
  for (const auto& c : cases) {
    WebKitContextMenu* menu = webkit_context_menu_new();
    // New items carry a floating reference that the menu takes over, so releasing the menu below
    // releases them too.
    for (auto action : c.menu)
      webkit_context_menu_append(menu, action == kSeparator ? webkit_context_menu_item_new_separator()
                                                            : webkit_context_menu_item_new_from_stock_action(action));
    // EXPECT rather than ASSERT: a failing case still reaches the unref, and the remaining cases
    // still run.
    EXPECT_EQ(keep_editing_entries(menu), c.shown) << c.name;
    EXPECT_EQ(entries(menu), c.kept) << c.name;
    g_object_unref(menu);
  }
}

}  // namespace
}  // namespace quillpane::shell::gtk
