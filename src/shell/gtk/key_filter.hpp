#pragma once
// What a window makes of a key event before WebKit forwards it to the page:
// the quit shortcut (Ctrl+Shift+Q) ends the application from any window, and
// a Super key held since before the window got the focus is announced to the
// page, which otherwise tracks Super from its own key events. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;

namespace quillpane::shell::gtk {

class KeyFilter {
 public:
  enum class Verdict {
    Pass,           // the page gets the key
    Quit,           // the key is taken: the application ends
    AnnounceSuper,  // tell the page Super is down, then it gets the key
  };

  // `widget` is the view the key came to.
  Verdict take(GtkWidget* widget, const GdkEventKey& event);
  // The page resets its own key state on blur.
  void focus_lost() { super_down_ = false; }

 private:
  struct Stamp {
    int type = 0;
    uint32_t time = 0;
    uint16_t keycode = 0;
    bool operator==(const Stamp&) const = default;
  };
  bool seen_before(const GdkEventKey& event);

  bool super_down_ = false;
  std::array<Stamp, 8> recent_{};
  size_t next_slot_ = 0;
};

}  // namespace quillpane::shell::gtk
