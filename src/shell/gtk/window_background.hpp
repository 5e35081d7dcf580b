#pragma once
// The background of the application's windows and web views before and
// under the page: the theme's background, so that a new window shows the
// page's colour from its first frame instead of the toolkit's grey. The page
// tells its background whenever its theme applies; the colour is kept for the
// next windows and, in a small file, for the next start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkCssProvider GtkCssProvider;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

// The colour until a page tells one: the default theme's background.
inline constexpr std::string_view kDefaultBackground = "#1e1e2e";

// An opaque CSS colour ("#rrggbb", "rgb(r, g, b)") as "#rrggbb"; nothing
// for anything else (a see-through background would show garbage under a
// window without a compositor).
std::optional<std::string> opaque_colour(std::string_view text);

class WindowBackground {
 public:
  // `file` keeps the colour between starts; none: kept for this run only.
  explicit WindowBackground(std::optional<std::filesystem::path> file);
  ~WindowBackground();
  WindowBackground(const WindowBackground&) = delete;
  WindowBackground& operator=(const WindowBackground&) = delete;

  const std::string& colour() const { return colour_; }
  // Paints a new window and its view in the current colour.
  void apply(GtkWidget* window, WebKitWebView* view) const;
  // Takes a page's colour; true when it changed (then `view` shows it too).
  bool take(std::string_view text, WebKitWebView* view);

 private:
  void update_style();

  std::optional<std::filesystem::path> file_;
  std::string colour_;
  GtkCssProvider* style_ = nullptr;
};

}  // namespace quillpane::shell::gtk
