/*
 * Builds the quoted forms of texts for log lines and cuts texts by characters, walking UTF-8 one
 * code point at a time. Both rely on next_code_point() to move their index, so the input must be
 * valid UTF-8.
 */
#include "pty/debug_format.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace quillpane::pty {
namespace {

// Decodes the code point at `i` of valid UTF-8 and advances `i`.
uint32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<uint8_t>(s[i]);
  int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // The lead byte gives its low bits and each following byte adds six. For E2 82 AC: 2, then 0x82,
  // then 0x20AC.
  uint32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
  for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
  i += static_cast<std::size_t>(len);
  return cp;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    uint32_t cp = next_code_point(text, i);
    switch (cp) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case 0: out += "\\0"; break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) out += fmt::format("\\u{{{:x}}}", cp);
        else out.append(text.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + debug_quoted(*text) + ")" : "None";
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) next_code_point(text, i);
  return text.substr(0, std::min(i, text.size()));
}

}  // namespace quillpane::pty
