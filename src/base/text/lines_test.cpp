/*
 * Runs one table of inputs through lines and non_empty_lines and compares both results with
 * hand-written lists. The rows fix the edge cases: a final line feed opens no extra line, and a
 * carriage return goes only when it stands directly before a line feed.
 */
#include "base/text/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillpane::text {
namespace {

TEST(TextLines, SplitsAtLineFeedsDroppingOneCarriageReturn) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    // The same lines without the zero-length ones; a line such as " b " keeps its blanks.
    std::vector<std::string> non_empty;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"\n", {""}, {}},
      {"a", {"a"}, {"a"}},
      {"a\n", {"a"}, {"a"}},
      {"a\nb", {"a", "b"}, {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"a\r\r\n", {"a\r"}, {"a\r"}},
      {"a\r", {"a\r"}, {"a\r"}},            // no line feed: the return stays
      {"a\rb\n", {"a\rb"}, {"a\rb"}},
      {"\r\n\r\nx", {"", "", "x"}, {"x"}},
      {"a\n\n b \n", {"a", "", " b "}, {"a", " b "}},  // never trimmed
      {" M file\n?? new\n", {" M file", "?? new"}, {" M file", "?? new"}},
  };
  for (const auto& c : cases) {
    // Copied into owned strings below so that the result compares with the expected vector.
    const auto got = lines(c.input);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines)
        << testing::PrintToString(c.input);
    EXPECT_EQ(non_empty_lines(c.input), c.non_empty) << testing::PrintToString(c.input);
  }
}

}  // namespace
}  // namespace quillpane::text
