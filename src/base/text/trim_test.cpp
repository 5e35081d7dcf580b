/*
 * Compares trim, trim_start and trim_end on the same inputs, so each row shows which end a
 * function may touch. The inputs mix ASCII blanks, encoded Unicode blanks, look-alikes that must
 * stay and bytes that are not valid UTF-8.
 */
#include "base/text/trim.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillpane::text {
namespace {

TEST(TextTrim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    std::string input;
    std::string both;
    // Trimmed at the start only, so blanks at the end remain; the next field is the reverse.
    std::string start;
    std::string end;
  };
  // Two-byte and three-byte encodings are both present, because the decoder handles each length in
  // its own branch.
  const std::string nbsp = "\xC2\xA0", nel = "\xC2\x85", ideo = "\xE3\x80\x80",
                    em = "\xE2\x80\x83", lsep = "\xE2\x80\xA8", ogham = "\xE1\x9A\x80";
  const std::string zwsp = "\xE2\x80\x8B";  // zero-width space is not White_Space
  // It ends in a continuation byte, so trim_end has to step back to the lead byte before it can
  // tell that this is no blank.
  const std::string e_acute = "\xC3\xA9";
  const Case cases[] = {
      {"", "", "", ""},
      {"  \t\r\n", "", "", ""},
      {" a b ", "a b", "a b ", " a b"},
      {"\x0B\x0C" "x", "x", "x", "\x0B\x0C" "x"},
      {nbsp + "x" + nel, "x", "x" + nel, nbsp + "x"},
      {ideo + em + "x" + lsep + ogham, "x", "x" + lsep + ogham, ideo + em + "x"},
      {zwsp + "x" + zwsp, zwsp + "x" + zwsp, zwsp + "x" + zwsp, zwsp + "x" + zwsp},
      {" " + e_acute + " ", e_acute, e_acute + " ", " " + e_acute},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // lone bytes are not blanks
      {"abc123\n", "abc123", "abc123\n", "abc123"},
  };
  for (const auto& c : cases) {
    // Makes blanks and raw bytes visible in a failure message.
    const auto shown = testing::PrintToString(c.input);
    EXPECT_EQ(trim(c.input), c.both) << shown;
    EXPECT_EQ(trim_start(c.input), c.start) << shown;
    EXPECT_EQ(trim_end(c.input), c.end) << shown;
  }
}

}  // namespace
}  // namespace quillpane::text
