#include "base/text/utf8.hpp"

#include <cstdint>

namespace quillpane::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  int length = 0;  // 0: cannot start a sequence
  uint8_t second_low = 0x80;
  uint8_t second_high = 0xBF;
};

// Well-formed sequences (Unicode Table 3-7): the lead byte fixes the length and
// the range of the second byte, which excludes overlongs and surrogates.
LeadByte classify(uint8_t b) {
  if (b < 0x80) return {1};
  if (b >= 0xC2 && b <= 0xDF) return {2};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const LeadByte lead = classify(static_cast<uint8_t>(bytes[i]));
    if (lead.length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    int valid = 1;
    while (valid < lead.length && i + valid < bytes.size()) {
      const auto b = static_cast<uint8_t>(bytes[i + valid]);
      const uint8_t low = valid == 1 ? lead.second_low : 0x80;
      const uint8_t high = valid == 1 ? lead.second_high : 0xBF;
      if (b < low || b > high) break;
      ++valid;
    }
    if (valid == lead.length) {
      out.append(bytes.substr(i, valid));
    } else {
      out += kReplacement;
    }
    i += valid;
  }
  return out;
}

}  // namespace quillpane::text
