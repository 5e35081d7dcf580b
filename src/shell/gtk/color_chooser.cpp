/*
 * Replaces WebKit's colour chooser with a modal GTK dialog for each request. A request can end in
 * three ways: the user responds, the page finishes it, or the dialog is destroyed with its window.
 * All three pass through on_destroy, and the answered flag and finished_handler tell it what is
 * still left to do. The shared OpenChooser is freed when the dialog's destroy handler is released.
 */
#include "shell/gtk/color_chooser.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_thread.hpp"

namespace quillpane::shell::gtk {
namespace {

// One open chooser. Kept by the dialog's destroy handler and freed with it.
struct OpenChooser {
  // Holds its own reference, so the request can still be answered while the dialog is being torn
  // down.
  GObjectPtr<WebKitColorChooserRequest> request;
  GtkWidget* dialog = nullptr;
  // Zero once disconnected, which keeps on_destroy from disconnecting it twice.
  gulong finished_handler = 0;
  bool answered = false;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenChooser*>(data);
  open->answered = true;
  // Our own answer finishes the request too: it must not come back as "finished".
  g_signal_handler_disconnect(open->request.get(), open->finished_handler);
  open->finished_handler = 0;
  // Cancel, Escape and the title bar's close button arrive as other response codes and take the
  // cancel branch.
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA chosen;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &chosen);
    webkit_color_chooser_request_set_rgba(open->request.get(), &chosen);
    webkit_color_chooser_request_finish(open->request.get());
  } else {
    webkit_color_chooser_request_cancel(open->request.get());
  }
  // Runs on_destroy and may free `open`, so nothing may use it after this call.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The page ended the request (its input went away): the dialog has nothing left to answer.
void on_finished(WebKitColorChooserRequest*, gpointer data) {
  auto* open = static_cast<OpenChooser*>(data);
  // Set before the destroy below, or on_destroy would cancel a request that has already finished.
  open->answered = true;
  gtk_widget_destroy(open->dialog);
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* open = static_cast<OpenChooser*>(data);
  // Must come before the cancel: cancelling emits "finished", and on_finished would destroy the
  // dialog again from inside its own destruction.
  if (open->finished_handler) g_signal_handler_disconnect(open->request.get(), open->finished_handler);
  open->finished_handler = 0;
  // Closed with its window: the page's input stays as it was.
  if (!open->answered) webkit_color_chooser_request_cancel(open->request.get());
  open->answered = true;
}

gboolean on_run_color_chooser(WebKitWebView* view, WebKitColorChooserRequest* request, gpointer) {
  assert_main_thread("run-color-chooser");
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A view outside any window gets itself back as toplevel, which is no GtkWindow, so the dialog
  // then has no parent.
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_color_chooser_dialog_new("Select Color", parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
  GdkRGBA start;
  webkit_color_chooser_request_get_rgba(request, &start);
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);

  auto open = std::make_unique<OpenChooser>();
  open->request.reset(WEBKIT_COLOR_CHOOSER_REQUEST(g_object_ref(request)));
  open->dialog = dialog;
  OpenChooser* raw = open.get();
  open->finished_handler = g_signal_connect(request, "finished", G_CALLBACK(on_finished), raw);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), raw);
  // The destroy closure owns the OpenChooser; the other two handlers borrow it as `raw`.
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(on_destroy), open.release(),
                        +[](gpointer data, GClosure*) { std::unique_ptr<OpenChooser>(static_cast<OpenChooser*>(data)); },
                        GConnectFlags(0));
  gtk_widget_show(dialog);
  return TRUE;  // answered here
}

}  // namespace

void install_color_chooser(WebKitWebView* view) {
  g_signal_connect(view, "run-color-chooser", G_CALLBACK(on_run_color_chooser), nullptr);
}

}  // namespace quillpane::shell::gtk
