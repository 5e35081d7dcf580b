/*
 * Raises real windows in turn on the running display and checks that the computed order follows,
 * skipping the test when GTK cannot start.
 */
#include "shell/gtk/stacking_order.hpp"

#include <gtest/gtest.h>

namespace quillpane::shell::gtk {
namespace {

// The sync waits until the server has handled the requests sent so far; the loop then works
// through the pending events.
void settle() {
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration();
}

TEST(StackingOrder, FollowsTheXServersStackAfterEachRaise) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  std::vector<GtkWidget*> windows;
  for (int i = 0; i < 3; ++i) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_widget_show(window);
    windows.push_back(window);
  }
  // Without being shown it has no GdkWindow, which is the case that must sort last.
  GtkWidget* never_shown = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  windows.push_back(never_shown);
  settle();
  // Window 0 is raised twice, the second time from below the other two.
  for (size_t raised : {0u, 2u, 1u, 0u}) {
    gdk_window_raise(gtk_widget_get_window(windows[raised]));
    settle();
    const auto order = topmost_first(windows);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), raised);
    EXPECT_EQ(order.back(), 3u) << "a window that was never realized comes last";
  }
  // Raised 2, then 1, then 0: from the top 0, 1, 2.
  EXPECT_EQ(topmost_first(windows), (std::vector<size_t>{0, 1, 2, 3}));
  for (GtkWidget* window : windows) gtk_widget_destroy(window);
  settle();
}

}  // namespace
}  // namespace quillpane::shell::gtk
