#include "base/text/trim.hpp"

#include <cstdint>

namespace quillpane::text {

namespace {

// The code point of the well-formed white-space candidate at `text[at]`
// (ASCII, or a two- or three-byte sequence; White_Space has nothing longer),
// with its length; length 0 when there is none.
struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

uint8_t byte(std::string_view text, std::size_t i) { return static_cast<uint8_t>(text[i]); }

bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

Decoded decode_at(std::string_view text, std::size_t at) {
  const uint8_t b0 = byte(text, at);
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF && at + 1 < text.size() && continuation(byte(text, at + 1))) {
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (byte(text, at + 1) & 0x3F)), 2};
  }
  if (b0 >= 0xE1 && b0 <= 0xE3 && at + 2 < text.size() && continuation(byte(text, at + 1)) &&
      continuation(byte(text, at + 2))) {
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((byte(text, at + 1) & 0x3F) << 6) |
                                  (byte(text, at + 2) & 0x3F)),
            3};
  }
  return {};
}

// Length of the white-space code point that ends at `end`, 0 when none.
std::size_t white_space_ending_at(std::string_view text, std::size_t end) {
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    const auto d = decode_at(text, end - length);
    if (d.length == length) return is_white_space(d.code) ? length : 0;
  }
  return 0;
}

}  // namespace

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto d = decode_at(text, at);
    if (d.length == 0 || !is_white_space(d.code)) break;
    at += d.length;
  }
  return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const auto length = white_space_ending_at(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace quillpane::text
