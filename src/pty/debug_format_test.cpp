/*
 * Pins the exact escaped forms, and that first_chars() counts characters.
 */
#include "pty/debug_format.hpp"

#include <gtest/gtest.h>

namespace quillpane::pty {
namespace {

TEST(DebugFormat, QuotesEscapesAndOptionalForms) {
  EXPECT_EQ(debug_quoted("a\"b\\c\n\t\r\x1b[0m\u00e9"), "\"a\\\"b\\\\c\\n\\t\\r\\u{1b}[0m\u00e9\"");
  EXPECT_EQ(debug_optional(std::string("main")), "Some(\"main\")");
  EXPECT_EQ(debug_optional(std::nullopt), "None");
  // Each euro sign takes three bytes, so three characters here are seven bytes.
  EXPECT_EQ(first_chars("\u20ac\u20acabc", 3), "\u20ac\u20aca");
  EXPECT_EQ(first_chars("ab", 50), "ab");
}

}  // namespace
}  // namespace quillpane::pty
