#include "shell/gtk/key_filter.hpp"

#include <algorithm>

#include <gtk/gtk.h>

namespace quillpane::shell::gtk {
namespace {

bool is_quit_shortcut(const GdkEventKey& event) {
  constexpr auto kMods = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
  return event.type == GDK_KEY_PRESS && (event.state & kMods) == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) &&
         gdk_keyval_to_lower(event.keyval) == GDK_KEY_q;
}

}  // namespace

// WebKit emits each key event a second time after input-method filtering,
// possibly after later events: only the first one counts.
bool KeyFilter::seen_before(const GdkEventKey& event) {
  const Stamp stamp{event.type, event.time, event.hardware_keycode};
  if (std::find(recent_.begin(), recent_.end(), stamp) != recent_.end()) return true;
  recent_[next_slot_] = stamp;
  next_slot_ = (next_slot_ + 1) % recent_.size();
  return false;
}

// The page cannot see a Super pressed before the window got focus: the key
// state of the next key tells, and this runs before WebKit forwards that key.
// Never announce "released" from here: the script could overtake key events
// that WebKit has queued but not yet delivered.
KeyFilter::Verdict KeyFilter::take(GtkWidget* widget, const GdkEventKey& event) {
  if (seen_before(event)) return Verdict::Pass;
  if (is_quit_shortcut(event)) return Verdict::Quit;
  if (event.keyval == GDK_KEY_Super_L || event.keyval == GDK_KEY_Super_R) {
    super_down_ = event.type == GDK_KEY_PRESS;
    return Verdict::Pass;
  }
  auto state = static_cast<GdkModifierType>(event.state);
  gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(gtk_widget_get_display(widget)), &state);
  const bool down = (state & GDK_SUPER_MASK) != 0;
  const bool announce = down && !super_down_;
  super_down_ = down;
  return announce ? Verdict::AnnounceSuper : Verdict::Pass;
}

}  // namespace quillpane::shell::gtk
