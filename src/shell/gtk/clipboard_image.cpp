/*
 * Answers a page's script message with the clipboard image as text. The handler wraps WebKit's
 * reply in a PendingReply, turns away views not showing an application page with "", and otherwise
 * starts a clipboard request that finishes later on the main loop. The PendingReply travels
 * through that request as a raw pointer, and the callback takes it back, answers and frees it.
 */
#include "shell/gtk/clipboard_image.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/gtk/script_reply.hpp"
#include "shell/gtk/uri_schemes.hpp"

namespace quillpane::shell::gtk {
namespace {

// The PNG encoding of the image, base64; "" when it cannot be encoded.
std::string png_base64(GdkPixbuf* image) {
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", nullptr, nullptr)) return "";
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(buffer), size);
  std::string text(encoded);
  g_free(encoded);
  g_free(buffer);
  return text;
}

gboolean on_clipboard_image_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
  auto pending = std::make_unique<PendingReply>(reply, jsc_value_get_context(value));
  // Checked before the clipboard is touched, so other pages get the same "" as an empty clipboard.
  if (!is_application_page(WEBKIT_WEB_VIEW(data))) {
    pending->send("");
    return TRUE;
  }
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_request_image(
      clipboard,
      [](GtkClipboard*, GdkPixbuf* image, gpointer held) {
        // Takes back what release() gave up below; GTK calls this once, with a null image when
        // there is none.
        std::unique_ptr<PendingReply> answer(static_cast<PendingReply*>(held));
        answer->send(image ? png_base64(image) : "");
      },
      pending.release());
  return TRUE;
}

}  // namespace

void install_clipboard_image(WebKitUserContentManager* content, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kClipboardImageMessageHandler,
                                                                          nullptr);
  // The signal's detail is the handler name, so both must come from the same constant.
  g_signal_connect(content,
                   (std::string("script-message-with-reply-received::") + kClipboardImageMessageHandler).c_str(),
                   G_CALLBACK(on_clipboard_image_message), view);
}

}  // namespace quillpane::shell::gtk
