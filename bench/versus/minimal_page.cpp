// The least a GTK + WebKitGTK program does to show a page: one window, one web
// view, a page whose first script posts a message. Prints "first-message" when
// that message arrives, the yardstick for the application's own start-up.
//
//   minimal_page [--stay]   (without --stay it quits after the message)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

bool stay = false;

void on_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::printf("first-message\n");
  std::fflush(stdout);
  if (!stay) gtk_main_quit();
}

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8></head>"
    "<body style='background:#1e1e1e;color:#ddd'>page"
    "<script>window.webkit.messageHandlers.ready.postMessage('ready');</script></body></html>";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "--stay") == 0) stay = true;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_window_set_title(GTK_WINDOW(window), "minimal-page");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
