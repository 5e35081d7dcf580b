#include "shell/gtk/gtk_shell.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <future>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/data_home.hpp"
#include "base/logging.hpp"
#include "base/process/process.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/color_chooser.hpp"
#include "shell/gtk/context_menu.hpp"
#include "shell/gtk/dialogs.hpp"
#include "shell/gtk/event_outbox.hpp"
#include "shell/gtk/file_drop.hpp"
#include "shell/gtk/gl_renderer.hpp"
#include "shell/gtk/gpu_device.hpp"
#include "shell/gtk/key_filter.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/page_bridge.hpp"
#include "shell/gtk/clipboard_image.hpp"
#include "shell/gtk/page_clipboard.hpp"
#include "shell/gtk/page_delivery.hpp"
#include "shell/gtk/page_failure.hpp"
#include "shell/gtk/screen.hpp"
#include "shell/gtk/script_reply.hpp"
#include "shell/gtk/server_time.hpp"
#include "shell/gtk/stacking_order.hpp"
#include "shell/gtk/uri_schemes.hpp"
#include "shell/gtk/window_background.hpp"
#include "shell/gtk/window_geometry.hpp"
#include "shell/last_window.hpp"
#include "shell/rendering_mode.hpp"
#include "shell/gtk/installed_fonts.hpp"

namespace quillpane::shell {
namespace {

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::shell"); }

constexpr const char* kMessageHandler = "ipc";
constexpr const char* kBackgroundHandler = "background";
// Event deliveries run after GTK's layout and paint, so that a flood of
// events cannot freeze the windows.
constexpr int kFlushPriority = G_PRIORITY_HIGH_IDLE + 30;
// A page that ended is reloaded, up to this many times within the period.
constexpr size_t kPageReloadsPerWindow = 3;
constexpr auto kPageEndWindow = std::chrono::seconds(60);

std::string page_url(const std::string& url) {
  std::string_view rest = url;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return gtk::kAppPrefix + std::string(rest);
}

void set_default_icon(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  const bool written = gdk_pixbuf_loader_write(
      loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error);
  // Closed in every case: an unclosed loader complains when finalized.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) gtk_window_set_default_icon(pixbuf);
  else log()->warn("default window icon not usable: {}", error ? error->message : "no image");
  g_clear_error(&error);
  g_object_unref(loader);
}

// Asked by the process's preparation and again for the rendering mode: the
// machine's devices are looked at once.
bool has_gpu_device() {
  static const bool present = gtk::gpu_device_present();
  return present;
}

// Software GL unless the display's GL renderer is a hardware one. WebKit's
// own switch for compositing counts as software: WebGL must not run
// without compositing.
RenderingMode detect_rendering_mode() {
  const char* no_compositing = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  if (no_compositing && std::string_view(no_compositing) != "0") {
    log()->info("compositing is switched off: drawing in software mode");
    return RenderingMode::Software;
  }
  if (!has_gpu_device()) {
    log()->info("no GPU device: drawing in software mode");
    return RenderingMode::Software;
  }
  const auto renderer = gtk::gl_renderer_name();
  const RenderingMode mode = rendering_mode_for(renderer);
  log()->info("GL renderer {}: drawing in {} mode", renderer.value_or("(none)"), rendering_mode_name(mode));
  return mode;
}

// WebKit blinks the caret of a focused text field for as long as it keeps the
// focus, and every blink runs the frame clocks of both processes: a focused
// terminal's hidden input alone keeps an idle window busy. The views take
// these settings from GTK, so carets stay lit instead; blinking switched off
// outright makes WebKit wake more often, not less.
void keep_text_carets_steady() {
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", G_MAXINT, nullptr);
}

// An empty input shape lets clicks fall through to the window below.
void let_clicks_through(GtkWidget* window, bool through) {
  if (!through) return gtk_widget_input_shape_combine_region(window, nullptr);
  cairo_region_t* empty = cairo_region_create();
  gtk_widget_input_shape_combine_region(window, empty);  // applied on realize
  cairo_region_destroy(empty);
}

}  // namespace

struct GtkShell::Window {
  GtkShell* shell = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;  // owned by the view
  std::optional<gtk::WindowGeometry> geometry;   // from when the window is built
  gtk::KeyFilter keys;
  // When the window's page ended unexpectedly, most recent last.
  std::deque<std::chrono::steady_clock::time_point> page_ends;

  void evaluate(const std::string& script) const {
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

// ---------------------------------------------------------------------------
// Signal handlers (main thread).

struct GtkShell::Signals {
  // SIGINT, SIGTERM and SIGHUP quit like the shortcut: the exit handler
  // still sees every window.
  static gboolean quit_signal(gpointer data) {
    static_cast<GtkShell*>(data)->request_exit_on_main(0);
    return G_SOURCE_CONTINUE;
  }

  static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    const std::string label = w->label;  // the window may go while it is closed
    close_on_request(*w->shell, label, w->shell->window_event_handler_);
    return TRUE;  // destroyed by the closing rule, or kept by it
  }

  static void destroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->shell->forget_window(*w);
  }

  static gboolean configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* w = static_cast<Window*>(data);
    const auto change = w->geometry->configured(*event);
    GtkShell* shell = w->shell;
    const std::string label = w->label;
    if (change.moved) shell->report(*w, WindowEventKind::Moved);
    // The handler may have destroyed the window.
    if (change.resized && shell->find(label) == w) shell->report(*w, WindowEventKind::Resized);
    return FALSE;
  }

  static gboolean focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->shell->report(*w, WindowEventKind::Focused);
    return FALSE;
  }

  // The web process behind the page ended (a crash, or out of memory): the
  // terminals and the store live on natively, so a reloaded page picks them
  // up again. A page that keeps ending gets an error page with a reload link.
  static void page_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->shell->outbox_->drop_undelivered(w->label);
    if (w->shell->exit_requested_) return;
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED            ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                           : "was ended";
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(w->page_ends, [&](auto at) { return now - at > kPageEndWindow; });
    w->page_ends.push_back(now);
    if (w->page_ends.size() > kPageReloadsPerWindow) {
      log()->error("the page of window {} {} again; showing an error page", w->label, why);
      show_page_failure(view, why);
      return;
    }
    log()->warn("the page of window {} {}; reloading it", w->label, why);
    webkit_web_view_reload(view);
  }

  static gboolean focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->keys.focus_lost();
    w->shell->report(*w, WindowEventKind::Unfocused);
    return FALSE;
  }

  static gboolean key(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto* w = static_cast<Window*>(data);
    switch (w->keys.take(widget, *event)) {
      case gtk::KeyFilter::Verdict::Quit: {
        // Not from inside the handler: quitting destroys this window.
        GtkShell* shell = w->shell;
        shell->queue_->post([shell] { shell->request_exit_on_main(0); });
        return TRUE;
      }
      case gtk::KeyFilter::Verdict::AnnounceSuper:
        w->evaluate(gtk::super_key_script(gtk::SuperKey::Down));
        return FALSE;
      case gtk::KeyFilter::Verdict::Pass:
        return FALSE;
    }
    return FALSE;
  }

  static gboolean script_message(WebKitUserContentManager*, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer data) {
    auto* w = static_cast<Window*>(data);
    auto pending = std::make_shared<gtk::PendingReply>(reply, jsc_value_get_context(value));
    auto responder = std::make_shared<gtk::ScriptReplyResponder>(w->shell->queue_, pending);
    std::string message;
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      message = text;
      g_free(text);
    }
    w->shell->page_call(*w, message, std::move(responder));
    return TRUE;
  }

  // The page's theme applied: its background becomes the windows' own.
  static void background_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* w = static_cast<Window*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value) || !gtk::is_application_page(w->view)) return;
    char* text = jsc_value_to_string(value);
    w->shell->background_->take(text, w->view);
    g_free(text);
  }
};

// ---------------------------------------------------------------------------

GtkShell::GtkShell(GtkShellOptions options)
    : options_(std::move(options)),
      router_(*this, {options_.app_name, options_.app_version, options_.identifier}),
      queue_(std::make_shared<gtk::MainQueue>()),
      outbox_(std::make_unique<gtk::EventOutbox>([queue = queue_](std::function<void()> task) {
        queue->post(std::move(task), kFlushPriority);
      })) {
  // The window code relies on X11 behaviour (positions, input shapes). Asked
  // of GDK rather than through GDK_BACKEND, which the terminals' programs
  // would inherit.
  if (!g_getenv("GDK_BACKEND")) gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr))
    throw std::runtime_error("cannot open a display for the windows");
  gtk::mark_main_thread();
  if (options_.default_icon_png && !options_.default_icon_png->empty())
    set_default_icon(*options_.default_icon_png);

  context_.reset(webkit_web_context_new());
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  gtk::register_uri_schemes(context_.get(), std::make_shared<const AssetHandler>(options_.asset_handler));
  if (options_.automation)
    automation_ = std::make_unique<gtk::Automation>(context_.get(), options_.app_name, options_.app_version);
  keep_text_carets_steady();
  settings_.reset(webkit_settings_new());
  // Decided once, before the first view: every view shares these settings.
  rendering_mode_ = detect_rendering_mode();
  if (rendering_mode_ == RenderingMode::Software)
    webkit_settings_set_hardware_acceleration_policy(settings_.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto data_dir = app_data_dir();
  background_ = std::make_unique<gtk::WindowBackground>(
      data_dir ? std::optional(*data_dir / "window-background") : std::nullopt);
  loop_.reset(g_main_loop_new(nullptr, FALSE));
}

void GtkShell::prepare_process() {
  // GDK loads and starts the GL driver when it opens the display, to choose
  // visuals for GL drawing. Without a GPU device the views draw in software
  // and nothing here draws with GL, while starting a software GL costs a
  // large share of the application's start.
  if (has_gpu_device()) return;
  // A value the user set stays theirs, and the programs they start get it.
  if (!g_getenv("GDK_GL")) process::set_own_variable("GDK_GL", "disable");
  // WebKit starts EGL in this process to learn whether the web process can
  // hand it GPU buffers, which views drawn without compositing never do.
  if (!g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) process::set_own_variable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
}

GtkShell::~GtkShell() {
  gtk::assert_main_thread("~GtkShell");
  queue_->stop();
  // Quietly: no window events from a shell being torn down.
  auto windows = std::move(windows_);
  for (auto& w : windows) {
    g_signal_handlers_disconnect_by_data(w->window, w.get());
    g_signal_handlers_disconnect_by_data(w->view, w.get());
    g_signal_handlers_disconnect_by_data(w->content, w.get());
    gtk_widget_destroy(w->window);
  }
  automation_.reset();
  settings_.reset();
  context_.reset();
  loop_.reset();
}

void GtkShell::set_command_handler(CommandHandler handler) { router_.set_command_handler(std::move(handler)); }

void GtkShell::set_window_event_handler(WindowEventHandler handler) {
  window_event_handler_ = std::move(handler);
}

void GtkShell::set_exit_requested_handler(std::function<void()> handler) {
  exit_requested_handler_ = std::move(handler);
}

int GtkShell::run(std::function<void()> on_ready) {
  gtk::assert_main_thread("GtkShell::run");
  if (!exit_requested_ && !queue_->stopped()) {  // the loop runs once
    // Ahead of anything posted before the loop started.
    queue_->post(std::move(on_ready), G_PRIORITY_HIGH);
    std::vector<guint> signal_sources;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      signal_sources.push_back(g_unix_signal_add(signal, &Signals::quit_signal, this));
    g_main_loop_run(loop_.get());
    for (guint source : signal_sources) g_source_remove(source);
    // Our clipboard text goes with us unless a clipboard manager keeps it.
    if (GdkDisplay* display = gdk_display_get_default())
      gtk_clipboard_store(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD));
  }
  // Waiting callers get an error instead of waiting forever.
  queue_->stop();
  return exit_code_;
}

void GtkShell::request_exit(int code) {
  if (gtk::is_main_thread()) request_exit_on_main(code);
  else queue_->post([this, code] { request_exit_on_main(code); });
}

void GtkShell::request_exit_on_main(int code) {
  if (exit_requested_) return;
  exit_requested_ = true;
  exit_code_ = code;
  if (exit_requested_handler_) exit_requested_handler_();
  while (!windows_.empty()) {
    Window* first = windows_.front().get();
    gtk_widget_destroy(first->window);  // forget_window runs inside
    if (!windows_.empty() && windows_.front().get() == first) forget_window(*first);
  }
  if (g_main_loop_is_running(loop_.get())) g_main_loop_quit(loop_.get());
}

void GtkShell::post_to_main(std::function<void()> task) { queue_->post(std::move(task)); }

bool GtkShell::on_main_thread() const { return gtk::is_main_thread(); }

template <typename T, typename Work>
T GtkShell::on_main(Work&& work, T when_stopped) {
  if (gtk::is_main_thread()) return work();
  // The task owns the promise: a task dropped unrun breaks it instead of
  // leaving this thread waiting.
  auto task = std::make_shared<std::packaged_task<T()>>(std::forward<Work>(work));
  auto result = task->get_future();
  queue_->post([task = std::move(task)] { (*task)(); });  // the only owner
  try {
    return result.get();
  } catch (const std::future_error&) {
    return when_stopped;
  }
}

GtkShell::Window* GtkShell::find(const std::string& label) {
  gtk::assert_main_thread("GtkShell::find");
  for (auto& w : windows_)
    if (w->label == label) return w.get();
  return nullptr;
}

template <typename Work>
auto GtkShell::with_window(const std::string& label, Work&& work) {
  using R = decltype(work(std::declval<Window&>()));
  return on_main<R>(
      [&]() -> R {
        Window* w = find(label);
        if (!w) return err(no_window_error(label));
        return work(*w);
      },
      err("the shell is not running"));
}

WebKitWebView* GtkShell::any_view() { return windows_.empty() ? nullptr : windows_.front()->view; }

// ---------------------------------------------------------------------------
// Windows.

Status GtkShell::create_window(const WindowOptions& options) {
  return on_main<Status>([&] { return create_window_on_main(options); },
                         err("the shell is not running"));
}

Status GtkShell::create_window_on_main(const WindowOptions& options) {
  gtk::assert_main_thread("GtkShell::create_window");
  if (find(options.label)) return err("a window with label " + options.label + " already exists");
  if (exit_requested_) return err("the application is exiting");

  auto w = std::make_unique<Window>();
  w->shell = this;
  w->label = options.label;
  build_view(*w);
  build_window(*w, options);
  connect_signals(*w);
  outbox_->open(options.label, gtk::web_view_event_page(w->view));

  Window& window = *w;
  windows_.push_back(std::move(w));
  if (automation_) automation_->set_driven_view(any_view());
  load_and_show(window, options);
  return {};
}

void GtkShell::build_view(Window& w) {
  // One content manager per view: the message handler then knows the caller.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string page_script =
      gtk::page_script(w.label, rendering_mode_name(rendering_mode_), gtk::installed_font_families());
  WebKitUserScript* script = webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                          nullptr);
  webkit_user_content_manager_register_script_message_handler(content, kBackgroundHandler);
  // Views after the first share its web process: much faster and lighter.
  // They also take its automation mode (WebKit refuses to set it again).
  WebKitWebView* related = any_view();
  GObject* view_object =
      related ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                   "user-content-manager", content, "settings",
                                                   settings_.get(), nullptr))
              : static_cast<GObject*>(g_object_new(
                    WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager", content,
                    "settings", settings_.get(), "is-controlled-by-automation",
                    automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(content);  // the view holds it
  w.view = WEBKIT_WEB_VIEW(view_object);
  w.content = content;
}

void GtkShell::build_window(Window& w, const WindowOptions& options) {
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(w.window);
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_resizable(window, options.resizable);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_focus_on_map(window, options.focus);
  gtk_window_set_keep_above(window, options.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(w.view));

  w.geometry.emplace(w.window, GTK_WIDGET(w.view), options.resizable);
  w.geometry->set_inner_size(options.inner_size, options.min_inner_size);
  if (options.position) w.geometry->place(*options.position);
  if (options.transparent) make_transparent(w, options);
  else background_->apply(w.window, w.view);
  if (options.ignore_cursor_events) let_clicks_through(w.window, true);
  if (options.maximized) gtk_window_maximize(window);
}

void GtkShell::make_transparent(Window& w, const WindowOptions& options) {
  GdkScreen* screen = gtk_widget_get_screen(w.window);
  GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
  // Without a compositor an alpha visual shows black, not the desktop: the
  // window keeps only its content's rectangle (the X shape extension).
  if (!visual || !gdk_screen_is_composited(screen)) {
    const int margin = options.opaque_margin;
    const int width = static_cast<int>(options.inner_size.width) - 2 * margin;
    const int height = static_cast<int>(options.inner_size.height) - 2 * margin;
    if (margin > 0 && width > 0 && height > 0) {
      const cairo_rectangle_int_t kept{margin, margin, width, height};
      cairo_region_t* region = cairo_region_create_rectangle(&kept);
      gtk_widget_shape_combine_region(w.window, region);  // applied on realize
      cairo_region_destroy(region);
    }
    return;
  }
  gtk_widget_set_visual(w.window, visual);
  gtk_widget_set_app_paintable(w.window, TRUE);
  GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(w.view, &clear);
}

void GtkShell::connect_signals(Window& w) {
  Window* raw = &w;
  g_signal_connect(w.window, "delete-event", G_CALLBACK(&Signals::delete_event), raw);
  g_signal_connect(w.window, "destroy", G_CALLBACK(&Signals::destroy), raw);
  g_signal_connect(w.window, "configure-event", G_CALLBACK(&Signals::configure), raw);
  g_signal_connect(w.window, "focus-in-event", G_CALLBACK(&Signals::focus_in), raw);
  g_signal_connect(w.window, "focus-out-event", G_CALLBACK(&Signals::focus_out), raw);
  g_signal_connect(w.view, "key-press-event", G_CALLBACK(&Signals::key), raw);
  g_signal_connect(w.view, "key-release-event", G_CALLBACK(&Signals::key), raw);
  g_signal_connect(w.view, "web-process-terminated", G_CALLBACK(&Signals::page_ended), raw);
  g_signal_connect(w.content, "script-message-with-reply-received::ipc",
                   G_CALLBACK(&Signals::script_message), raw);
  g_signal_connect(w.content, "script-message-received::background",
                   G_CALLBACK(&Signals::background_message), raw);
  if (automation_) gtk::Automation::follow_close(w.view, w.window);
  gtk::install_context_menu_filter(w.view);
  gtk::install_page_clipboard(w.content, w.view);
  gtk::install_clipboard_image(w.content, w.view);
  gtk::install_color_chooser(w.view);
  // Files dropped from other applications reach the page as notices.
  gtk::install_file_drop(w.view, [this, label = w.label](const nlohmann::json& notice) {
    (void)emit_to(label, gtk::kDragDropEvent, notice);
  });
}

void GtkShell::load_and_show(Window& w, const WindowOptions& options) {
  webkit_web_view_load_uri(w.view, page_url(options.url).c_str());
  gtk_widget_show(GTK_WIDGET(w.view));
  if (options.visible) gtk_widget_show(w.window);
}

std::vector<std::string> GtkShell::window_labels_topmost_first() {
  return on_main<std::vector<std::string>>(
      [&] {
        std::vector<GtkWidget*> widgets;
        for (auto& w : windows_) widgets.push_back(w->window);
        std::vector<std::string> labels;
        for (size_t i : gtk::topmost_first(widgets)) labels.push_back(windows_[i]->label);
        return labels;
      },
      {});
}

bool GtkShell::window_exists(const std::string& label) {
  return on_main<bool>([&] { return find(label) != nullptr; }, false);
}

std::vector<std::string> GtkShell::window_labels() {
  return on_main<std::vector<std::string>>(
      [&] {
        std::vector<std::string> labels;
        for (auto& w : windows_) labels.push_back(w->label);
        return labels;
      },
      {});
}

Status GtkShell::destroy_window(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    gtk_widget_destroy(w.window);  // forget_window runs inside
    return {};
  });
}

void GtkShell::forget_window(Window& window) {
  const std::string label = window.label;
  g_signal_handlers_disconnect_by_data(window.window, &window);
  g_signal_handlers_disconnect_by_data(window.view, &window);
  g_signal_handlers_disconnect_by_data(window.content, &window);
  std::erase_if(windows_, [&](const auto& w) { return w.get() == &window; });
  if (automation_) automation_->set_driven_view(any_view());
  outbox_->close(label);
  if (window_event_handler_) window_event_handler_(WindowEvent{label, WindowEventKind::Destroyed});
}

void GtkShell::report(const Window& window, WindowEventKind kind) {
  const std::string label = window.label;
  if (window_event_handler_) window_event_handler_(WindowEvent{label, kind});
  // The page follows its own window's moves and resizes (to save its session).
  if (kind == WindowEventKind::Moved) {
    if (auto p = outer_position(label)) (void)emit_to(label, "shell://window-moved", {{"x", p->x}, {"y", p->y}});
  } else if (kind == WindowEventKind::Resized) {
    if (auto s = outer_size(label))
      (void)emit_to(label, "shell://window-resized", {{"width", s->width}, {"height", s->height}});
  }
}

Status GtkShell::show(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    w.geometry->show();
    return {};
  });
}

Status GtkShell::hide(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    w.geometry->hide();
    return {};
  });
}

Status GtkShell::focus(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    // Called for page commands (running in a pane, jumping to a tab), never
    // within the window's own input event: with no timestamp the window
    // manager refuses to raise it.
    gtk_window_present_with_time(GTK_WINDOW(w.window), server_time_for(w.window));
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
    return {};
  });
}

Status GtkShell::raise_window(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    gtk_widget_show(w.window);
    gtk_window_deiconify(GTK_WINDOW(w.window));
    // The request carries no user event: the X server's time stands in for
    // one, so that window managers do not refuse the focus as stolen.
    gtk_window_present_with_time(GTK_WINDOW(w.window), server_time_for(w.window));
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
    return {};
  });
}

Status GtkShell::maximize(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    gtk_window_maximize(GTK_WINDOW(w.window));
    return {};
  });
}

Status GtkShell::unmaximize(const std::string& label) {
  return with_window(label, [](Window& w) -> Status {
    gtk_window_unmaximize(GTK_WINDOW(w.window));
    return {};
  });
}

Status GtkShell::set_title(const std::string& label, const std::string& title) {
  return with_window(label, [&](Window& w) -> Status {
    gtk_window_set_title(GTK_WINDOW(w.window), title.c_str());
    return {};
  });
}

Status GtkShell::set_position(const std::string& label, PhysicalPosition position) {
  return with_window(label, [&](Window& w) -> Status {
    w.geometry->set_position(position);
    return {};
  });
}

Status GtkShell::set_outer_size(const std::string& label, PhysicalSize size) {
  return with_window(label, [&](Window& w) -> Status {
    w.geometry->set_outer_size(size);
    return {};
  });
}

Status GtkShell::set_ignore_cursor_events(const std::string& label, bool ignore) {
  return with_window(label, [&](Window& w) -> Status {
    let_clicks_through(w.window, ignore);
    return {};
  });
}

Result<PhysicalPosition> GtkShell::outer_position(const std::string& label) {
  return with_window(label, [](Window& w) -> Result<PhysicalPosition> { return w.geometry->outer_position(); });
}

Result<PhysicalPosition> GtkShell::inner_position(const std::string& label) {
  return with_window(label, [](Window& w) -> Result<PhysicalPosition> { return w.geometry->inner_position(); });
}

Result<PhysicalSize> GtkShell::outer_size(const std::string& label) {
  return with_window(label, [](Window& w) -> Result<PhysicalSize> { return w.geometry->outer_size(); });
}

Result<PhysicalSize> GtkShell::inner_size(const std::string& label) {
  return with_window(label, [](Window& w) -> Result<PhysicalSize> { return w.geometry->inner_size(); });
}

Result<bool> GtkShell::is_visible(const std::string& label) {
  return with_window(label,
                     [](Window& w) -> Result<bool> { return gtk_widget_get_visible(w.window) != 0; });
}

Result<bool> GtkShell::is_maximized(const std::string& label) {
  return with_window(label, [](Window& w) -> Result<bool> {
    return gtk_window_is_maximized(GTK_WINDOW(w.window)) != 0;
  });
}

Result<double> GtkShell::scale_factor(const std::string& label) {
  return with_window(label, [](Window& w) -> Result<double> { return w.geometry->scale(); });
}

// ---------------------------------------------------------------------------
// Screen.

std::optional<CursorPosition> GtkShell::cursor_position() {
  return on_main<std::optional<CursorPosition>>([] { return gtk::cursor_position(); }, std::nullopt);
}

std::vector<Monitor> GtkShell::monitors() {
  return on_main<std::vector<Monitor>>([] { return gtk::monitors(); }, {});
}

bool GtkShell::left_button_down() {
  return on_main<bool>([] { return gtk::left_button_down(); }, false);
}

// ---------------------------------------------------------------------------
// Page calls.

void GtkShell::page_call(Window& window, const std::string& message,
                         std::shared_ptr<Responder> responder) {
  auto parsed = nlohmann::json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") ||
      !parsed["cmd"].is_string()) {
    responder->reject("invalid call message");
    return;
  }
  Invocation call;
  call.command = parsed["cmd"].get<std::string>();
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null())
    call.args = std::move(*args);
  call.window = window.label;
  call.responder = std::move(responder);
  if (gtk::is_application_page(window.view)) return router_.route(std::move(call), PageOrigin::Application);
  const char* uri = webkit_web_view_get_uri(window.view);
  router_.route(std::move(call), PageOrigin::Outside, uri ? uri : "");
}

// ---------------------------------------------------------------------------
// Events to pages.

Status GtkShell::emit(const std::string& event, const nlohmann::json& payload) {
  outbox_->enqueue(std::nullopt, event, gtk::delivery_item(event, payload, nullptr));
  return {};
}

Status GtkShell::emit_to(const std::string& label, const std::string& event,
                         const nlohmann::json& payload) {
  outbox_->enqueue(label, event, gtk::delivery_item(event, payload, &label));
  return {};
}

size_t GtkShell::pending_event_bytes(const std::optional<std::string>& label, const std::string& event) {
  return outbox_->pending_bytes(label, event);
}

// ---------------------------------------------------------------------------

void GtkShell::message_dialog(const std::string& parent, MessageDialogOptions options,
                              std::function<void(bool)> done) {
  queue_->post([this, parent, options = std::move(options), done = std::move(done)]() mutable {
    Window* w = find(parent);
    gtk::show_message_dialog(w ? GTK_WINDOW(w->window) : nullptr, options, std::move(done));
  });
}

void GtkShell::file_dialog(const std::string& parent, FileDialogOptions options,
                           std::function<void(std::vector<std::string>)> done) {
  queue_->post([this, parent, options = std::move(options), done = std::move(done)]() mutable {
    Window* w = find(parent);
    gtk::show_file_dialog(w ? GTK_WINDOW(w->window) : nullptr, options, std::move(done));
  });
}

void GtkShell::relaunch() {
  // The new program starts once the quit path has run and the data folder is
  // free (start-up's last step): started now, it would hand itself over to us.
  queue_->post([this] {
    relaunch_requested_ = true;
    request_exit_on_main(0);
  });
}

Status GtkShell::write_clipboard(const std::string& text) {
  return on_main<Status>(
      [&]() -> Status {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return err("no display");
        GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
        if (!clipboard) return err("no clipboard on this display");
        gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
        // Handed to the clipboard manager, if one runs, so it outlives us.
        gtk_clipboard_store(clipboard);
        return {};
      },
      err("the shell is not running"));
}

Result<std::filesystem::path> GtkShell::app_data_dir() { return app_data_dir_for(options_.identifier); }

}  // namespace quillpane::shell
