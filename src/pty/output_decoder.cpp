/*
 * Turns chunks of terminal output into UTF-8 text without breaking a character split between two
 * chunks. push() puts the bytes carried over in front of the new ones, decodes up to an unfinished
 * last character and carries the rest; finish() decodes what is left.
 */
#include "pty/output_decoder.hpp"

#include <cstdint>
#include <cstring>

#include "base/text/utf8.hpp"

namespace quillpane::pty {
namespace {

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

std::size_t announced_length(uint8_t b) {
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

// Length of the longest prefix of `s` that is well-formed UTF-8; runs of ASCII
// are checked eight bytes at a time, since terminal output is mostly ASCII.
std::size_t valid_prefix_length(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      // The mask tests the top bit of all eight bytes at once, so byte order does not matter.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    // Bounds for the second byte, narrowed below to refuse overlong forms, surrogates and values
    // above 0x10FFFF: ED A0 stops the scan because A0 exceeds 9F.
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b == 0xE0) len = 3, lo = 0xA0;
    else if (b == 0xED) len = 3, hi = 0x9F;
    else if (b >= 0xE1 && b <= 0xEF) len = 3;
    else if (b == 0xF0) len = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) len = 4;
    else if (b == 0xF4) len = 4, hi = 0x8F;
    else return i;
    if (i + len > n) return i;
    if (p[i + 1] < lo || p[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k)
      if (!is_continuation(p[i + k])) return i;
    i += len;
  }
  return n;
}

}  // namespace

std::size_t utf8_head_length(std::string_view data) {
  const std::size_t len = data.size();
  const std::size_t look = len < 4 ? len : 4;
  for (std::size_t back = 1; back <= look; ++back) {
    const std::size_t i = len - back;
    const auto b = static_cast<uint8_t>(data[i]);
    if (is_continuation(b)) continue;
    // For data ending in E2 82, the lead byte is found at `back` 2 but announces 3, so the head
    // ends before it.
    return back < announced_length(b) ? i : len;
  }
  return len;  // only continuation bytes: nothing is held back
}

std::string decode_lossy(std::string_view bytes) {
  const std::size_t valid = valid_prefix_length(bytes);
  if (valid == bytes.size()) return std::string(bytes);
  std::string out(bytes.substr(0, valid));
  // Only the part from the first malformed or cut-off sequence on is repaired.
  out += text::to_valid_utf8(bytes.substr(valid));
  return out;
}

std::optional<std::string> OutputDecoder::push(std::string_view bytes) {
  std::string_view data = bytes;
  std::string joined;
  if (!carry_.empty()) {
    joined = std::move(carry_);
    joined.append(bytes);
    // `data` now views `joined`, which therefore has to live until the end of the function.
    data = joined;
  }
  const std::size_t head = utf8_head_length(data);
  std::string text = head == 0 ? std::string() : decode_lossy(data.substr(0, head));
  carry_.assign(data.substr(head));
  // Everything was held back, as with a lone E2, or there was no input.
  if (head == 0) return std::nullopt;
  return text;
}

std::optional<std::string> OutputDecoder::finish() {
  if (carry_.empty()) return std::nullopt;
  // No more bytes will complete the character, so it is decoded as it stands.
  std::string text = decode_lossy(carry_);
  carry_.clear();
  return text;
}

}  // namespace quillpane::pty
