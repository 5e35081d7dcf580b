/*
 * Ties a WebKit context's automation signals to one Automation object. When a session starts, the
 * object describes the application to it, drops the session it followed before and follows the new
 * one. The session later asks for a view and gets whatever set_driven_view stored last. The signal
 * handlers hold a raw pointer to the object, so the destructor disconnects them from both the
 * context and the session.
 */
#include "shell/gtk/automation.hpp"

#include <sstream>

#include <webkit2/webkit2.h>

namespace quillpane::shell::gtk {
namespace {

// "1.2.3" -> 1, 2, 3; missing parts read as 0.
void parse_version(const std::string& text, guint64 parts[3]) {
  // "2.5" gives 2, 5, 0. A part that is not a number stops the stream, so "1.x.3" gives 1, 0, 0.
  std::istringstream in(text);
  for (int i = 0; i < 3; ++i) {
    parts[i] = 0;
    unsigned long long value = 0;
    if (in >> value) parts[i] = value;
    if (in.peek() == '.') in.get();
  }
}

// Destroying the window directly sends no delete-event, so a handler for that event cannot hold up
// the close.
void close_window(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

Automation::Automation(WebKitWebContext* context, std::string app_name, std::string app_version)
    : context_(context), app_name_(std::move(app_name)), app_version_(std::move(app_version)) {
  webkit_web_context_set_automation_allowed(context_, TRUE);
  g_signal_connect(context_, "automation-started", G_CALLBACK(&Automation::started), this);
}

Automation::~Automation() {
  g_signal_handlers_disconnect_by_data(context_, this);
  forget_session();
}

void Automation::forget_session() {
  // Also null once the session has been destroyed, because the weak pointer clears the field;
  // there is nothing left to disconnect then.
  if (!session_) return;
  g_signal_handlers_disconnect_by_data(session_, this);
  g_object_remove_weak_pointer(G_OBJECT(session_), reinterpret_cast<gpointer*>(&session_));
  session_ = nullptr;
}

void Automation::follow_close(WebKitWebView* view, GtkWidget* window) {
  g_signal_connect(view, "close", G_CALLBACK(&close_window), window);
}

void Automation::started(WebKitWebContext*, WebKitAutomationSession* session, void* data) {
  auto* self = static_cast<Automation*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->app_name_.c_str());
  guint64 version[3];
  parse_version(self->app_version_, version);
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // One session at a time: a later one replaces it.
  self->forget_session();
  self->session_ = session;
  // Registers the address of session_ itself, so forget_session must remove it before the field is
  // reassigned or this object goes away.
  g_object_add_weak_pointer(G_OBJECT(session), reinterpret_cast<gpointer*>(&self->session_));
  g_signal_connect(session, "create-web-view", G_CALLBACK(&Automation::view_for_session), self);
}

// The driver gets the main window: tests drive the real one.
WebKitWebView* Automation::view_for_session(WebKitAutomationSession*, void* data) {
  return static_cast<Automation*>(data)->driven_view_;
}

}  // namespace quillpane::shell::gtk
