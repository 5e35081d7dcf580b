/*
 * Runs WebKit editing commands that a page requests by posting a string to a script message
 * handler. install_edit_commands registers that handler and connects on_edit_message to it, which
 * runs a command only if the message is a string, the view shows an application page and the name
 * is in the fixed list.
 */
#include "shell/gtk/edit_commands.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <string>

#include "shell/gtk/uri_schemes.hpp"

namespace quillpane::shell::gtk {
namespace {

constexpr std::array<std::string_view, 6> kPageEditingCommands = {
    WEBKIT_EDITING_COMMAND_COPY,       WEBKIT_EDITING_COMMAND_CUT,  WEBKIT_EDITING_COMMAND_PASTE,
    WEBKIT_EDITING_COMMAND_SELECT_ALL, WEBKIT_EDITING_COMMAND_UNDO, WEBKIT_EDITING_COMMAND_REDO,
};

bool is_application_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  // The added slash ends the match at the origin, so a longer host name that begins with the same
  // characters is not accepted.
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri && std::string_view(uri).starts_with(prefix);
}

void on_edit_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value) || !is_application_page(view)) return;
  // The string is newly allocated for the caller, hence the g_free whether or not the command ran.
  char* name = jsc_value_to_string(value);
  if (is_page_editing_command(name)) webkit_web_view_execute_editing_command(view, name);
  g_free(name);
}

}  // namespace

bool is_page_editing_command(std::string_view name) {
  return std::find(kPageEditingCommands.begin(), kPageEditingCommands.end(), name) != kPageEditingCommands.end();
}

void install_edit_commands(WebKitUserContentManager* content, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler(content, kEditMessageHandler);
  const std::string signal = std::string("script-message-received::") + kEditMessageHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_edit_message), view);
}

}  // namespace quillpane::shell::gtk
