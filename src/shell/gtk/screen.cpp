/*
 * Reads the monitors and the pointer from GDK's default display anew on each call. GDK works in
 * logical pixels, so positions and sizes are multiplied by the scale factor of the monitor
 * concerned.
 */
#include "shell/gtk/screen.hpp"

#include <gtk/gtk.h>

namespace quillpane::shell::gtk {
namespace {

// Null at either step, no display or no seat, comes out as a null device, so callers need only
// test the result.
GdkDevice* pointer(GdkDisplay* display) {
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

std::vector<Monitor> monitors() {
  std::vector<Monitor> result;
  GdkDisplay* display = gdk_display_get_default();
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    // With scale 2, a monitor at x 1920 that is 1280 wide is reported at 3840 with width 2560.
    result.push_back(Monitor{model ? model : "", PhysicalPosition{geometry.x * scale, geometry.y * scale},
                             PhysicalSize{static_cast<uint32_t>(geometry.width * scale),
                                          static_cast<uint32_t>(geometry.height * scale)},
                             static_cast<double>(scale)});
  }
  return result;
}

std::optional<CursorPosition> cursor_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* device = pointer(display);
  if (!device) return std::nullopt;
  double x = 0;
  double y = 0;
  gdk_device_get_position_double(device, nullptr, &x, &y);
  // The fraction is cut off only to find the monitor; the position itself keeps it, so 100.5 at
  // scale 2 gives 201. A scale of 1 stands in when no monitor is found.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
  const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return CursorPosition{x * scale, y * scale};
}

bool left_button_down() {
  GdkDevice* device = pointer(gdk_display_get_default());
  if (!device) return false;
  GdkModifierType mask{};
  gdk_device_get_state(device, gdk_get_default_root_window(), nullptr, &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

}  // namespace quillpane::shell::gtk
