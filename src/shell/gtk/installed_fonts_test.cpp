/*
 * Checks the family list against the output of the fc-list command: it must be non-empty, strictly
 * ascending and hold every name the command prints.
 */
#include "shell/gtk/installed_fonts.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/process/process.hpp"

namespace quillpane::shell::gtk {
namespace {

TEST(InstalledFonts, ListsEveryFamilyFontconfigKnowsOnce) {
  const auto& families = installed_font_families();
  ASSERT_FALSE(families.empty());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());

  auto listed = process::run(process::Command("fc-list", {":", "family"}));
  if (!listed) GTEST_SKIP() << "fc-list: " << listed.error();
  std::size_t start = 0;
  const std::string& out = listed->out;
  // One line a font, its family's names comma-separated: each is listed.
  while (start < out.size()) {
    const auto end = std::min(out.find('\n', start), out.size());
    while (start < end) {
      // With no further comma, find gives npos and min cuts the name at the line's end: "A,B\n"
      // yields "A" (0 to 1), then "B" (2 to 3).
      const auto comma = std::min(out.find(',', start), end);
      const std::string family = out.substr(start, comma - start);
      EXPECT_TRUE(std::binary_search(families.begin(), families.end(), family)) << family;
      start = comma + 1;
    }
    // Also steps over an empty line, which skips the inner loop.
    start = end + 1;
  }
}

}  // namespace
}  // namespace quillpane::shell::gtk
