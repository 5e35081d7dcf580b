/*
 * Connects two script message channels of a content manager to a web view: one runs a named
 * editing command, the other answers with the text of the primary selection. Both signal handlers
 * get the view as their user data and look at the address it shows before they act. The edit
 * channel finishes inside its handler, while the selection channel answers later, from a clipboard
 * callback that owns the pending reply.
 */
#include "shell/gtk/page_clipboard.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "shell/gtk/script_reply.hpp"
#include "shell/gtk/uri_schemes.hpp"

namespace quillpane::shell::gtk {
namespace {

constexpr std::array<std::string_view, 6> kPageEditingCommands = {
    WEBKIT_EDITING_COMMAND_COPY,       WEBKIT_EDITING_COMMAND_CUT,  WEBKIT_EDITING_COMMAND_PASTE,
    WEBKIT_EDITING_COMMAND_SELECT_ALL, WEBKIT_EDITING_COMMAND_UNDO, WEBKIT_EDITING_COMMAND_REDO,
};

void on_edit_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value) || !is_application_page(view)) return;
  char* name = jsc_value_to_string(value);
  // A name outside the list is dropped in silence, as this channel has no reply to carry an error.
  if (is_page_editing_command(name)) webkit_web_view_execute_editing_command(view, name);
  g_free(name);
}

gboolean on_selection_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer data) {
  // Made before the page is checked, so both paths answer through it. The context is kept with the
  // reply because the answer string is created in it later.
  auto pending = std::make_unique<PendingReply>(reply, jsc_value_get_context(value));
  if (!is_application_page(WEBKIT_WEB_VIEW(data))) {
    pending->send("");
    return TRUE;
  }
  GtkClipboard* primary = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_PRIMARY);
  // The owner may be another program: asked without blocking the loop.
  gtk_clipboard_request_text(
      primary,
      [](GtkClipboard*, const gchar* text, gpointer held) {
        // Takes back the ownership released below, so the reply is let go after this one call.
        // Null text means that no selection could be had as text.
        std::unique_ptr<PendingReply> answer(static_cast<PendingReply*>(held));
        answer->send(text ? text : "");
      },
      pending.release());
  return TRUE;
}

}  // namespace

bool is_page_editing_command(std::string_view name) {
  return std::find(kPageEditingCommands.begin(), kPageEditingCommands.end(), name) != kPageEditingCommands.end();
}

void install_page_clipboard(WebKitUserContentManager* content, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler(content, kEditMessageHandler);
  // The view is passed as a bare pointer without a reference, so it must outlive the connection.
  g_signal_connect(content, (std::string("script-message-received::") + kEditMessageHandler).c_str(),
                   G_CALLBACK(on_edit_message), view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kSelectionMessageHandler,
                                                                          nullptr);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kSelectionMessageHandler).c_str(),
                   G_CALLBACK(on_selection_message), view);
}

}  // namespace quillpane::shell::gtk
