#include "shell/gtk/file_drop.hpp"

#include <memory>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/logging.hpp"
#include "shell/gtk/main_thread.hpp"

namespace quillpane::shell::gtk {
namespace {

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::shell::file_drop"); }

constexpr const char* kUriListTarget = "text/uri-list";
constexpr const char* kStateKey = "quillpane-file-drop";
// GTK reports leaving the view just before it reports the drop; a leave is
// told to the page only when no drop follows within this time.
constexpr guint kLeaveDelayMs = 100;

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string(kUriListTarget); }

// One view's drag from another application. The context is referenced, so a
// later drag can never be mistaken for it.
struct FileDrop {
  enum class Phase {
    Fetching,  // asked for the paths to tell the page the drag entered
    Entered,   // the page was told
    Refused,   // no local file among the URIs: nothing is dropped
    Dropping,  // asked for the paths of the drop
    Done,      // dropped or left; later signals of this drag are swallowed
  };

  DropNoticeSink sink;
  GdkDragContext* context = nullptr;
  Phase phase = Phase::Done;
  int x = 0;
  int y = 0;
  guint leave_timer = 0;

  ~FileDrop() {
    cancel_leave();
    if (context) g_object_unref(context);
  }

  void cancel_leave() {
    if (leave_timer) g_source_remove(leave_timer);
    leave_timer = 0;
  }

  void start(GdkDragContext* next) {
    cancel_leave();
    if (context) g_object_unref(context);
    context = GDK_DRAG_CONTEXT(g_object_ref(next));
    phase = Phase::Fetching;
  }

  void tell(const nlohmann::json& notice) const {
    if (sink) sink(notice);
  }
};

FileDrop* state_of(GtkWidget* widget) {
  return static_cast<FileDrop*>(g_object_get_data(G_OBJECT(widget), kStateKey));
}

// A drag from another application that offers a URI list.
bool is_outside_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  return false;
}

void set_position(FileDrop& drop, GtkWidget* widget, int x, int y) {
  const int scale = gtk_widget_get_scale_factor(widget);
  drop.x = x * scale;
  drop.y = y * scale;
}

GdkDragAction offered_action(GdkDragContext* context) {
  const GdkDragAction suggested = gdk_drag_context_get_suggested_action(context);
  return suggested != 0 ? suggested : GDK_ACTION_COPY;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  FileDrop* drop = state_of(widget);
  if (!drop) return FALSE;
  if (context != drop->context || drop->phase == FileDrop::Phase::Done) {
    if (!is_outside_file_drag(context)) return FALSE;  // the page's own drag
    drop->start(context);
    set_position(*drop, widget, x, y);
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  } else {
    // Back over the view before the deferred leave was told: same drag.
    drop->cancel_leave();
    set_position(*drop, widget, x, y);
    if (drop->phase == FileDrop::Phase::Entered) drop->tell(drop_over_notice(drop->x, drop->y));
  }
  const bool refused = drop->phase == FileDrop::Phase::Refused;
  gdk_drag_status(context, refused ? GdkDragAction(0) : offered_action(context), time);
  return TRUE;
}

gboolean on_leave_timeout(gpointer data) {
  auto* drop = static_cast<FileDrop*>(data);
  drop->leave_timer = 0;
  if (drop->phase == FileDrop::Phase::Entered) drop->tell(drop_leave_notice());
  drop->phase = FileDrop::Phase::Done;
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  FileDrop* drop = state_of(widget);
  if (!drop || context != drop->context) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  drop->cancel_leave();
  drop->leave_timer = g_timeout_add(kLeaveDelayMs, on_leave_timeout, drop);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  FileDrop* drop = state_of(widget);
  if (!drop) return FALSE;
  if (context != drop->context) {
    if (!is_outside_file_drag(context)) return FALSE;
    drop->start(context);
  }
  drop->cancel_leave();
  set_position(*drop, widget, x, y);
  if (drop->phase == FileDrop::Phase::Refused || drop->phase == FileDrop::Phase::Done) {
    drop->phase = FileDrop::Phase::Done;
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  const bool awaiting_enter_data = drop->phase == FileDrop::Phase::Fetching;
  drop->phase = FileDrop::Phase::Dropping;
  // Paths already on their way for the enter notice serve the drop too.
  if (!awaiting_enter_data) gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                      guint, guint time, gpointer) {
  FileDrop* drop = state_of(widget);
  if (!drop || context != drop->context) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");

  std::vector<std::string> paths;
  if (gtk_selection_data_get_length(data) > 0) {
    const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
    paths = paths_from_uri_list(std::string_view(bytes, static_cast<size_t>(gtk_selection_data_get_length(data))));
  }
  switch (drop->phase) {
    case FileDrop::Phase::Fetching:
      if (paths.empty()) {
        drop->phase = FileDrop::Phase::Refused;
      } else {
        drop->phase = FileDrop::Phase::Entered;
        drop->tell(drop_enter_notice(paths, drop->x, drop->y));
      }
      break;
    case FileDrop::Phase::Dropping:
      drop->phase = FileDrop::Phase::Done;
      if (!paths.empty()) drop->tell(drop_notice(paths, drop->x, drop->y));
      gtk_drag_finish(context, !paths.empty(), FALSE, time);
      break;
    default:
      break;  // a late answer for a drag already finished
  }
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= uri_list.size()) {
    size_t end = uri_list.find('\n', start);
    if (end == std::string_view::npos) end = uri_list.size();
    std::string line(uri_list.substr(start, end - start));
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(line.c_str(), &host, nullptr);
    const bool local = host == nullptr || std::string_view(host) == "localhost";
    if (path && local) paths.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  return paths;
}

nlohmann::json drop_enter_notice(const std::vector<std::string>& paths, int x, int y) {
  return {{"type", "enter"}, {"paths", paths}, {"position", {{"x", x}, {"y", y}}}};
}

nlohmann::json drop_over_notice(int x, int y) {
  return {{"type", "over"}, {"position", {{"x", x}, {"y", y}}}};
}

nlohmann::json drop_notice(const std::vector<std::string>& paths, int x, int y) {
  return {{"type", "drop"}, {"paths", paths}, {"position", {{"x", x}, {"y", y}}}};
}

nlohmann::json drop_leave_notice() { return {{"type", "leave"}}; }

void install_file_drop(WebKitWebView* view, DropNoticeSink sink) {
  assert_main_thread("install_file_drop");
  auto drop = std::make_unique<FileDrop>();
  drop->sink = std::move(sink);
  // The view owns the state: it is destroyed with the view.
  g_object_set_data_full(G_OBJECT(view), kStateKey, drop.release(),
                         [](gpointer data) { std::unique_ptr<FileDrop>(static_cast<FileDrop*>(data)); });
  // Connected before WebKit's own handlers run, which never see these drags.
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), nullptr);
  log()->debug("file drops taken on view {}", static_cast<void*>(view));
}

}  // namespace quillpane::shell::gtk
