/*
 * Checks whole strings through is_valid_utf8, then drives Utf8Validator directly to show that its
 * state carries over between pieces. The second part also separates an unfinished sequence, which
 * only finish reports, from an ill-formed one, which feed reports.
 */
#include "base/text/utf8_validator.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillpane::text {
namespace {

TEST(Utf8Validator, AcceptsAndRejectsAsAWhole) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii\n", true},
      {"\xC3\xA9t\xC3\xA9", true},         // é
      {"\xE2\x82\xAC", true},              // €
      {"\xF0\x9F\x98\x80", true},          // an emoji
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
      {"\xC3", false},                     // cut short at the end
      {"\xC0\xAF", false},                 // overlong
      {"\xE0\x80\xAF", false},             // overlong
      {"\xED\xA0\x80", false},             // surrogate
      {"\xF4\x90\x80\x80", false},         // past U+10FFFF
      {"\xFF", false},
      {"a\x80", false},                    // stray continuation
      {"\xE2\x82x", false},                // continuation missing
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8Validator, SequencesMaySpanPieces) {
  // Eight bytes holding a four-byte and a two-byte sequence, so some cuts fall inside each of
  // them.
  const std::string text = "a\xF0\x9F\x98\x80z\xC3\xA9";
  // Both ends are included, so the first or the second piece is empty once.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    Utf8Validator v;
    EXPECT_TRUE(v.feed(text.substr(0, cut)));
    EXPECT_TRUE(v.feed(text.substr(cut)));
    EXPECT_TRUE(v.finish()) << cut;
  }
  Utf8Validator open;
  // Two of four bytes are well-formed so far, hence true.
  EXPECT_TRUE(open.feed("\xF0\x9F"));
  EXPECT_FALSE(open.finish());  // unfinished sequence at the end
  // A continuation byte is due, and "x" lies below 0x80.
  EXPECT_FALSE(open.feed("x"));
  // Plain ASCII, refused only because the earlier failure persists.
  EXPECT_FALSE(open.feed("still bad"));
}

}  // namespace
}  // namespace quillpane::text
