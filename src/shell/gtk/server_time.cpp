/*
 * Asks the X server for its time through a realized X11 window and otherwise gives
 * GDK_CURRENT_TIME.
 */
#include "shell/gtk/server_time.hpp"

#include <gdk/gdkx.h>

namespace quillpane::shell {

guint32 server_time_for(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
  return GDK_CURRENT_TIME;
}

}  // namespace quillpane::shell
