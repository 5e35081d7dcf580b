/*
 * Orders windows by where their top-level ancestors stand in the root window's child list, as the
 * X server reports it. The root is queried once; each window is then climbed to its ancestor
 * directly under the root and looked up in that list. The places found drive a stable sort of the
 * indexes.
 */
#include "shell/gtk/stacking_order.hpp"

#include <gdk/gdkx.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace quillpane::shell::gtk {
namespace {

struct XFreeDeleter {
  void operator()(::Window* children) const {
    if (children) XFree(children);
  }
};
using ChildList = std::unique_ptr<::Window[], XFreeDeleter>;

struct Children {
  ::Window parent = 0;
  ChildList list;
  unsigned count = 0;
};

std::optional<Children> query_tree(Display* display, ::Window window) {
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
  // The list is owned from here on, so each step of a climb frees its own.
  return Children{parent, ChildList(children), count};
}

// The child of the root window that holds `window` (its frame, or itself).
std::optional<::Window> top_level_of(Display* display, ::Window root, ::Window window) {
  // A window directly under the root returns in the first pass, one inside a single frame in the
  // second. The climb gives up after 16 levels or at a parent of 0, which only a root has.
  for (int depth = 0; depth < 16; ++depth) {
    auto tree = query_tree(display, window);
    if (!tree) return std::nullopt;
    if (tree->parent == root) return window;
    if (tree->parent == 0) return std::nullopt;
    window = tree->parent;
  }
  return std::nullopt;
}

}  // namespace

std::vector<size_t> topmost_first(const std::vector<GtkWidget*>& windows) {
  constexpr size_t kUnknown = static_cast<size_t>(-1);
  std::vector<size_t> place(windows.size(), kUnknown);  // index among the root's children
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (gdk_display && GDK_IS_X11_DISPLAY(gdk_display)) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display);
    const ::Window root = gdk_x11_get_default_root_xwindow();
    if (auto stack = query_tree(display, root)) {
      for (size_t i = 0; i < windows.size(); ++i) {
        GdkWindow* gdk_window = windows[i] ? gtk_widget_get_window(windows[i]) : nullptr;
        if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) continue;
        auto top = top_level_of(display, root, gdk_x11_window_get_xid(gdk_window));
        if (!top) continue;
        // The stack was read before the climbs and may have changed since, so an ancestor missing
        // from it leaves the window's place unknown.
        auto found = std::find(stack->list.get(), stack->list.get() + stack->count, *top);
        if (found != stack->list.get() + stack->count) place[i] = static_cast<size_t>(found - stack->list.get());
      }
    }
  }
  std::vector<size_t> order(windows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Unknown is the largest size_t and would otherwise sort first. Two unknowns compare as equal
    // and keep their order: places 4, unknown, 7, unknown give the indexes 2, 0, 1, 3.
    if (place[a] == kUnknown || place[b] == kUnknown) return place[a] != kUnknown && place[b] == kUnknown;
    return place[a] > place[b];
  });
  return order;
}

}  // namespace quillpane::shell::gtk
