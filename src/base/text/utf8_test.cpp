#include "base/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quillpane::text {
namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(Utf8Repair, KeepsValidTextAndReplacesEachMaximalInvalidPart) {
  const std::string r = kFffd;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"ascii", "ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\x80\x80", r + r},                      // stray continuation bytes: one each
      {"\xC0\xAF", r + r},                      // overlong lead never valid
      {"\xE0\x80\xAF", r + r + r},              // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},              // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},      // above U+10FFFF
      {"\xE2\x82", r},                          // truncated at the end: one
      {"\xE2\x82" "x", r + "x"},                // truncated before ASCII: one
      {"\xF0\x9F\x98" "\xC3\xA9", r + "\xC3\xA9"},
      {"\xF5\x80", r + r},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(to_valid_utf8(input), expected) << testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace quillpane::text
