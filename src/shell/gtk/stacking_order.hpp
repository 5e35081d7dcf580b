#pragma once
// The order in which the X server stacks our toplevel windows. Main thread only.
// Kept apart: the X11 headers define names (Status, ...) that clash with ours.
#include <gtk/gtk.h>

#include <vector>

namespace quillpane::shell::gtk {

// Indexes into `windows`, topmost first. A window manager reparents each
// toplevel into a frame, so a window's place is its ancestor's among the root
// window's children (XQueryTree lists those bottom to top). Windows that are
// not realized on X11 come last, in their given order.
std::vector<size_t> topmost_first(const std::vector<GtkWidget*>& windows);

}  // namespace quillpane::shell::gtk
