#pragma once
// A timestamp for focus requests that come with no user event. Main thread only.
// Kept apart: the X11 headers define names (Status, ...) that clash with ours.
#include <gtk/gtk.h>

namespace quillpane::shell {

// The X server's time on the display of `window`, so that a window manager
// takes a focus request as current; GDK_CURRENT_TIME elsewhere.
guint32 server_time_for(GtkWidget* window);

}  // namespace quillpane::shell
