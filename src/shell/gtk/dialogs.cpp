/*
 * Shows message and file dialogs without blocking and reports the answer through a callback. Each
 * function moves `done` into a heap-held Pending owned by the dialog's "response" handler. The
 * handler empties `done` as it calls it, so when the closure is released its cleanup can tell an
 * answered dialog from one destroyed unanswered, and reports false or an empty list for the
 * latter.
 */
#include "shell/gtk/dialogs.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "shell/gtk/main_thread.hpp"

namespace quillpane::shell::gtk {
namespace {

// Owned by the signal closure once connected; an empty `done` means the answer has been given.
template <typename F>
struct Pending {
  F done;
};

// Unknown kinds fall back to the information type.
GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

}  // namespace

void show_message_dialog(GtkWindow* parent, const MessageDialogOptions& options,
                         std::function<void(bool)> done) {
  assert_main_thread("show_message_dialog");
  // The message is passed as an argument to "%s", so a percent sign in it is shown as it is. No
  // stock buttons are used because the labels come from the options.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      options.with_cancel ? GTK_MESSAGE_QUESTION : message_type(options.kind), GTK_BUTTONS_NONE, "%s",
      options.message.c_str());
  if (options.with_cancel && options.kind != "info")
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), nullptr);
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  if (options.with_cancel)
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.cancel_label.value_or("No").c_str(), GTK_RESPONSE_NO);
  // The confirming button answers YES under any label, and the response handler tests for that
  // code alone. Without a cancel button, "OK" therefore reports true, while closing the dialog
  // reports false.
  gtk_dialog_add_button(GTK_DIALOG(dialog),
                        options.ok_label.value_or(options.with_cancel ? "Yes" : "OK").c_str(),
                        GTK_RESPONSE_YES);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  using Done = Pending<std::function<void(bool)>>;
  auto pending = std::make_unique<Done>(Done{std::move(done)});
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* p = static_cast<Done*>(data);
        // `done` is emptied before it runs, so if the callback itself gets the dialog destroyed,
        // the cleanup below does not call it a second time.
        if (p->done) std::exchange(p->done, nullptr)(response == GTK_RESPONSE_YES);
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      pending.release(),
      +[](gpointer data, GClosure*) {
        std::unique_ptr<Done> p(static_cast<Done*>(data));
        if (p->done) p->done(false);  // destroyed unanswered
      },
      GConnectFlags(0));
  gtk_widget_show_all(dialog);
}

void show_file_dialog(GtkWindow* parent, const FileDialogOptions& options,
                      std::function<void(std::vector<std::string>)> done) {
  assert_main_thread("show_file_dialog");
  // Saving wins when both save and directory are set.
  GtkFileChooserAction action = options.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(options.title.c_str(), parent, action, nullptr, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(fc, options.multiple && !options.save);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  // An existing directory is opened as the current folder. When saving, "/tmp/a.txt" fills in
  // "a.txt" as the name, which need not exist yet. When opening, the file itself is selected.
  if (options.default_path) {
    GFile* file = g_file_new_for_path(options.default_path->c_str());
    if (g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY)
      gtk_file_chooser_set_current_folder(fc, options.default_path->c_str());
    else if (options.save) {
      char* name = g_file_get_basename(file);
      gtk_file_chooser_set_current_name(fc, name);
      g_free(name);
    }
    else
      gtk_file_chooser_set_file(fc, file, nullptr);
    g_object_unref(file);
  }
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Extensions come without a dot: "png" becomes "*.png". A file matching any pattern of the
    // filter is listed.
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(fc, filter);  // takes it
  }
  using Done = Pending<std::function<void(std::vector<std::string>)>>;
  auto pending = std::make_unique<Done>(Done{std::move(done)});
  g_signal_connect_data(
      chooser, "response",
      G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
        auto* p = static_cast<Done*>(data);
        std::vector<std::string> paths;
        // Any other response leaves `paths` empty, so callers see a cancelled dialog as an empty
        // list.
        if (response == GTK_RESPONSE_ACCEPT) {
          GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
          for (GSList* it = files; it; it = it->next) {
            paths.emplace_back(static_cast<char*>(it->data));
            // GTK hands over both the list and its strings, so each name is freed after it is
            // copied.
            g_free(it->data);
          }
          g_slist_free(files);
        }
        if (p->done) std::exchange(p->done, nullptr)(std::move(paths));
        // A native chooser is not owned by GTK the way a window is. This drops the reference from
        // gtk_file_chooser_native_new, so it must come last.
        g_object_unref(d);  // the chooser, and with it this handler's data
      }),
      pending.release(),
      +[](gpointer data, GClosure*) {
        std::unique_ptr<Done> p(static_cast<Done*>(data));
        if (p->done) p->done({});
      },
      GConnectFlags(0));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace quillpane::shell::gtk
