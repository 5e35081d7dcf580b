/*
 * Converts between the physical pixels of callers and the logical pixels of GTK, and remembers
 * what GTK cannot report or may lose. Setters send their request at once and also record it where
 * it may have to be repeated: on the next show, or once the window has a frame. configured() takes
 * the configure events, refreshes the remembered position and settles the pending requests. The
 * position getters prefer the live window and fall back to the remembered place.
 */
#include "shell/gtk/window_geometry.hpp"

#include <algorithm>
#include <cmath>

#include <gtk/gtk.h>

namespace quillpane::shell::gtk {
namespace {

// Floors instead of truncating, so positions left of or above the origin round the same way as
// others: -3 at scale 2 gives -2, where integer division would give -1.
int to_logical(int32_t physical, int scale) {
  return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

}  // namespace

int WindowGeometry::scale() const { return gtk_widget_get_scale_factor(window_); }

// Null also for a visible window that is not realized yet, as GTK has made no GdkWindow for it.
GdkWindow* WindowGeometry::shown_gdk_window() const {
  return gtk_widget_get_visible(window_) ? gtk_widget_get_window(window_) : nullptr;
}

std::optional<WindowGeometry::Frame> WindowGeometry::frame(std::optional<Pair> inner) const {
  GdkWindow* gdk_window = shown_gdk_window();
  if (!gdk_window) return std::nullopt;
  GdkRectangle outer;
  gdk_window_get_frame_extents(gdk_window, &outer);
  const auto [inner_width, inner_height] = inner.value_or(logical_inner_size());
  return Frame{outer.x, outer.y, outer.width, outer.height, inner_width, inner_height};
}

WindowGeometry::Pair WindowGeometry::logical_inner_size() const {
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return {width, height};
}

void WindowGeometry::resize_inner(int width, int height) {
  // A non-resizable window ignores its default size and resizes: size the view instead.
  if (resizable_) gtk_window_resize(GTK_WINDOW(window_), width, height);
  else gtk_widget_set_size_request(view_, width, height);
}

void WindowGeometry::set_inner_size(LogicalSize size, std::optional<LogicalSize> min_size) {
  // A width of 0.4 rounds to 0 and is raised to 1.
  const int width = std::max(1, static_cast<int>(std::lround(size.width)));
  const int height = std::max(1, static_cast<int>(std::lround(size.height)));
  if (resizable_) gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  else gtk_widget_set_size_request(view_, width, height);
  if (min_size) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(std::lround(min_size->width));
    geometry.min_height = static_cast<int>(std::lround(min_size->height));
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
}

void WindowGeometry::place(PhysicalPosition position) {
  const int scale = this->scale();
  const Pair logical{to_logical(position.x, scale), to_logical(position.y, scale)};
  gtk_window_move(GTK_WINDOW(window_), logical.first, logical.second);
  outer_position_ = logical;
  // Kept pending so that the first configure notice with a frame can repeat the move if the window
  // landed elsewhere.
  pending_outer_position_ = logical;
}

void WindowGeometry::show() {
  gtk_widget_show(window_);
  // A move made while hidden is lost by some window managers: apply it
  // again right after showing.
  if (move_on_show_) {
    gtk_window_move(GTK_WINDOW(window_), move_on_show_->first, move_on_show_->second);
    move_on_show_.reset();
  }
}

void WindowGeometry::hide() {
  // The frame must be read before hiding, since frame() gives nothing for a hidden window.
  if (const auto shown = frame()) {
    outer_position_ = Pair{shown->x, shown->y};
    move_on_show_ = outer_position_;
  }
  gtk_widget_hide(window_);
}

void WindowGeometry::set_position(PhysicalPosition position) {
  const int scale = this->scale();
  const Pair logical{to_logical(position.x, scale), to_logical(position.y, scale)};
  gtk_window_move(GTK_WINDOW(window_), logical.first, logical.second);
  outer_position_ = logical;
  if (!gtk_widget_get_visible(window_)) move_on_show_ = logical;
  const auto shown = frame();
  // Once the window is framed this move needs no repeat, and an older pending one must not
  // override it later.
  if (shown && shown->framed()) pending_outer_position_.reset();
  else pending_outer_position_ = logical;
}

void WindowGeometry::set_outer_size(PhysicalSize size) {
  const int scale = this->scale();
  int frame_width = 0;
  int frame_height = 0;
  if (const auto shown = frame()) {
    frame_width = std::max(0, shown->width - shown->inner_width);
    frame_height = std::max(0, shown->height - shown->inner_height);
  }
  // Takes the frame's share off the outer size: 1600x1200 at scale 2 with a frame 10 wide and 40
  // high in all gives an inner 790x560. With no frame known, the full 800x600 is requested and
  // kept pending for configured() to correct.
  const int width = std::max(1, static_cast<int>(size.width) / scale - frame_width);
  const int height = std::max(1, static_cast<int>(size.height) / scale - frame_height);
  // Before the window manager framed the window its frame reads as nothing.
  if (frame_width == 0 && frame_height == 0) pending_outer_size_ = Pair{width, height};
  else pending_outer_size_.reset();
  resize_inner(width, height);
}

PhysicalPosition WindowGeometry::outer_position() const {
  const int scale = this->scale();
  if (const auto shown = frame()) return PhysicalPosition{shown->x * scale, shown->y * scale};
  const auto [x, y] = outer_position_.value_or(Pair{0, 0});
  return PhysicalPosition{x * scale, y * scale};
}

PhysicalPosition WindowGeometry::inner_position() const {
  const int scale = this->scale();
  if (GdkWindow* gdk_window = shown_gdk_window()) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk_window, &x, &y);
    return PhysicalPosition{x * scale, y * scale};
  }
  const auto [x, y] = outer_position_.value_or(Pair{0, 0});
  return PhysicalPosition{x * scale, y * scale};
}

PhysicalSize WindowGeometry::outer_size() const {
  const int scale = this->scale();
  const auto shown = frame();
  // A hidden window has no known frame, so its inner size stands in for the outer one.
  const auto [width, height] = shown ? Pair{shown->width, shown->height} : logical_inner_size();
  return PhysicalSize{static_cast<uint32_t>(std::max(0, width * scale)),
                      static_cast<uint32_t>(std::max(0, height * scale))};
}

PhysicalSize WindowGeometry::inner_size() const {
  const int scale = this->scale();
  const auto [width, height] = logical_inner_size();
  return PhysicalSize{static_cast<uint32_t>(std::max(0, width * scale)),
                      static_cast<uint32_t>(std::max(0, height * scale))};
}

// Pending requests are cleared before they are repeated, so each is corrected once and the notices
// that follow do not start a loop.
WindowGeometry::Change WindowGeometry::configured(const GdkEventConfigure& event) {
  const Pair origin{event.x, event.y};
  const Pair size{event.width, event.height};
  // The notice is fresher than what GTK reads back while it is handled.
  if (const auto shown = frame(size)) {
    outer_position_ = Pair{shown->x, shown->y};
    if (shown->framed() && pending_outer_size_) {
      const auto [outer_width, outer_height] = *pending_outer_size_;
      pending_outer_size_.reset();
      // With 800x600 pending, an inner 800x600 and a frame making it 810x640, this asks for
      // 790x560, so the outer size comes out as wanted.
      gtk_window_resize(GTK_WINDOW(window_), std::max(1, outer_width - (shown->width - event.width)),
                        std::max(1, outer_height - (shown->height - event.height)));
    }
    if (shown->framed() && pending_outer_position_) {
      const auto [x, y] = *pending_outer_position_;
      pending_outer_position_.reset();
      if (shown->x != x || shown->y != y) gtk_window_move(GTK_WINDOW(window_), x, y);
    }
  }
  // Compares the event's own values with those of the previous notice, so they must be stored only
  // afterwards; an empty previous value counts as unchanged.
  const Change change{configured_origin_ && *configured_origin_ != origin,
                      configured_size_ && *configured_size_ != size};
  configured_origin_ = origin;
  configured_size_ = size;
  return change;
}

}  // namespace quillpane::shell::gtk
