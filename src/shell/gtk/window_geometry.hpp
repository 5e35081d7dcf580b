#pragma once
// Where one window is and how large, in physical pixels, kept true through
// what X11 and window managers do: GTK reads 0,0 for a hidden window, a move
// made while hidden is lost when it shows again, and a size or place asked for
// before the window manager framed the window may be taken as the inner one,
// so it is applied again once the frame is known. Main thread only.
#include <optional>
#include <utility>

#include "shell/shell.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;
typedef struct _GdkEventConfigure GdkEventConfigure;

namespace quillpane::shell::gtk {

class WindowGeometry {
 public:
  // `window` (a GtkWindow) holds `view`; a window that is not resizable is
  // sized through its view. Both outlive this.
  WindowGeometry(GtkWidget* window, GtkWidget* view, bool resizable)
      : window_(window), view_(view), resizable_(resizable) {}

  int scale() const;

  // At creation, before the window is shown.
  void set_inner_size(LogicalSize size, std::optional<LogicalSize> min_size);
  void place(PhysicalPosition position);

  void show();
  void hide();
  void set_position(PhysicalPosition position);
  void set_outer_size(PhysicalSize size);

  PhysicalPosition outer_position() const;
  PhysicalPosition inner_position() const;
  PhysicalSize outer_size() const;
  PhysicalSize inner_size() const;

  // The window manager placed or sized the window: what changed since the
  // last notice (the first notice changes nothing).
  struct Change {
    bool moved = false;
    bool resized = false;
  };
  Change configured(const GdkEventConfigure& event);

 private:
  using Pair = std::pair<int, int>;  // logical pixels
  // The shown window's outer rectangle and the inner size within it, all
  // logical; none while hidden. `inner` when the caller knows it fresher
  // than GTK does (inside a configure notice).
  struct Frame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int inner_width = 0;
    int inner_height = 0;
    // Whether the window manager has put a frame around the window.
    bool framed() const { return width > inner_width || height > inner_height; }
  };
  std::optional<Frame> frame(std::optional<Pair> inner = std::nullopt) const;
  GdkWindow* shown_gdk_window() const;
  Pair logical_inner_size() const;
  void resize_inner(int width, int height);

  GtkWidget* window_;
  GtkWidget* view_;
  bool resizable_;
  // Last outer position known, for reads while hidden and to restore it
  // when shown again.
  std::optional<Pair> outer_position_;
  std::optional<Pair> move_on_show_;
  std::optional<Pair> configured_origin_;
  std::optional<Pair> configured_size_;
  // Outer geometry asked for before the window manager framed the window.
  std::optional<Pair> pending_outer_size_;
  std::optional<Pair> pending_outer_position_;
};

}  // namespace quillpane::shell::gtk
