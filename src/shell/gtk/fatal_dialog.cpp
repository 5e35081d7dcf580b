/*
 * Shows a modal GTK error dialog and blocks until it is answered, or returns silently when DISPLAY
 * is unset or empty or GTK cannot initialize.
 */
#include "shell/gtk/fatal_dialog.hpp"

#include <cstdlib>

#include <gtk/gtk.h>

namespace quillpane::shell {

void show_fatal_dialog(const std::string& title, const std::string& message) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || !gtk_init_check(nullptr, nullptr)) return;
  // Passing the message through "%s" keeps its percent signs literal.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace quillpane::shell
