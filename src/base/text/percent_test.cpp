#include "base/text/percent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quillpane::text {
namespace {

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain/path.txt", "plain/path.txt"},
      {"a%20b", "a b"},
      {"%2F%2f", "//"},
      {"%C3%A9t%C3%a9", "\xC3\xA9t\xC3\xA9"},
      {"%00x", std::string("\0x", 2)},
      {"%FF", "\xFF"},      // bytes, not yet UTF-8
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"%%41", "%A"},
      {"100%", "100%"},
      {"+", "+"},           // paths keep "+"; it is not a space here
      {"%2541", "%41"},     // decoded once only
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percent_decode(input), expected) << input;
  }
}

}  // namespace
}  // namespace quillpane::text
