/*
 * Checks the parser alone against a table of texts, then a round trip through a temporary file
 * with a real web view: a colour taken by one object must be read back by the next, and a garbage
 * line must give the default.
 */
#include "shell/gtk/window_background.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>

namespace quillpane::shell::gtk {
namespace {

TEST(WindowBackground, TakesOpaqueColoursOnly) {
  const struct {
    const char* text;
    std::optional<std::string> colour;
  } cases[] = {
      {"#1E1E2E", "#1e1e2e"},
      {"rgb(255, 0, 16)", "#ff0010"},
      {"#0969da33", std::nullopt},  // see-through
      {"rgba(0, 0, 0, 0)", std::nullopt},
      {"transparent", std::nullopt},
      {"", std::nullopt},
      {"#12345", std::nullopt},
      {"url(x)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(opaque_colour(c.text), c.colour) << c.text;
}

TEST(WindowBackground, RemembersThePagesColourForTheNextStart) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  const auto dir = std::filesystem::temp_directory_path() / ("qp-background-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // The "data" directory does not exist yet, so take() has to create it.
  const auto file = dir / "data" / "window-background";
  // Sinking the floating reference makes the test the owner until its unref.
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
  {
    WindowBackground first(file);
    EXPECT_EQ(first.colour(), kDefaultBackground);
    EXPECT_FALSE(first.take("rgba(1, 2, 3, 0.5)", view));
    EXPECT_TRUE(first.take("#eff1f5", view));
    EXPECT_FALSE(first.take("#EFF1F5", view));
    GdkRGBA shown{};
    webkit_web_view_get_background_color(view, &shown);
    // The view returns fractions of 1, so the red channel is compared within half a byte step.
    EXPECT_NEAR(shown.red * 255, 0xef, 0.5);
  }
  EXPECT_EQ(WindowBackground(file).colour(), "#eff1f5");
  std::ofstream(file) << "garbage\n";
  EXPECT_EQ(WindowBackground(file).colour(), kDefaultBackground);
  g_object_unref(view);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillpane::shell::gtk
