/*
 * Reduces a colour text to one canonical "#rrggbb" and paints it in two places: a screen-wide CSS
 * provider that matches windows carrying the style class, and the web view's own background. The
 * constructor passes the remembered line through the same parser that checks page input, so both
 * sources obey one rule. take() repaints and writes the file only when the canonical text differs
 * from the current one.
 */
#include "shell/gtk/window_background.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/logging.hpp"

namespace quillpane::shell::gtk {
namespace {

constexpr const char* kStyleClass = "quillpane-window";

GdkRGBA rgba_of(const std::string& colour) {
  GdkRGBA rgba{};
  gdk_rgba_parse(&rgba, colour.c_str());
  return rgba;
}

// Reads the first line only, which drops the newline that take() writes; an empty file gives an
// empty text that opaque_colour() refuses.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

std::optional<std::string> opaque_colour(std::string_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  GdkRGBA rgba{};
  if (!gdk_rgba_parse(&rgba, std::string(text).c_str()) || rgba.alpha < 1.0) return std::nullopt;
  char hex[8];
  // Rounding brings each channel back to its byte: "rgb(255, 0, 16)" has blue 16/255, which prints
  // as 10 in "#ff0010".
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(std::lround(rgba.red * 255)),
                static_cast<int>(std::lround(rgba.green * 255)), static_cast<int>(std::lround(rgba.blue * 255)));
  return std::string(hex);
}

WindowBackground::WindowBackground(std::optional<std::filesystem::path> file)
    : file_(std::move(file)), colour_(kDefaultBackground), style_(gtk_css_provider_new()) {
  if (file_)
    if (auto remembered = read_file(*file_))
      if (auto colour = opaque_colour(*remembered)) colour_ = *colour;
  // Only our windows: dialogs keep the desktop theme's colours.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  update_style();
}

WindowBackground::~WindowBackground() {
  if (GdkScreen* screen = gdk_screen_get_default())
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(style_));
  g_object_unref(style_);
}

void WindowBackground::apply(GtkWidget* window, WebKitWebView* view) const {
  gtk_style_context_add_class(gtk_widget_get_style_context(window), kStyleClass);
  const GdkRGBA rgba = rgba_of(colour_);
  webkit_web_view_set_background_color(view, &rgba);
}

bool WindowBackground::take(std::string_view text, WebKitWebView* view) {
  auto colour = opaque_colour(text);
  // Both sides are canonical, so "#EFF1F5" after "#eff1f5" is no change and costs no write.
  if (!colour || *colour == colour_) return false;
  colour_ = *colour;
  const GdkRGBA rgba = rgba_of(colour_);
  webkit_web_view_set_background_color(view, &rgba);
  update_style();
  if (file_) {
    // A directory that cannot be made shows up as a failed write below; that is only logged, since
    // the new colour already holds for this run.
    std::error_code ignored;
    std::filesystem::create_directories(file_->parent_path(), ignored);
    const std::string line = colour_ + "\n";
    GError* error = nullptr;
    if (!g_file_set_contents(file_->c_str(), line.data(), static_cast<gssize>(line.size()), &error))
      logging::get("quillpane_lib::shell")->warn("cannot keep the window background: {}", error->message);
    g_clear_error(&error);
  }
  return true;
}

void WindowBackground::update_style() {
  // Loading replaces the provider's earlier rule, so the provider registered once in the
  // constructor serves every colour.
  const std::string css = std::string("window.") + kStyleClass + " { background-color: " + colour_ + "; }";
  gtk_css_provider_load_from_data(style_, css.c_str(), static_cast<gssize>(css.size()), nullptr);
}

}  // namespace quillpane::shell::gtk
