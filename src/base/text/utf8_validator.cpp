/*
 * Checks UTF-8 one byte at a time, keeping only the count and permitted range of the bytes still
 * expected, so a sequence may begin in one feed and end in a later one. Once feed has failed, it
 * keeps failing.
 */
#include "base/text/utf8_validator.hpp"

namespace quillpane::text {

bool Utf8Validator::feed(std::string_view bytes) {
  if (!valid_) return false;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (needed_ > 0) {
      if (b < next_low_ || b > next_high_) return valid_ = false;
      --needed_;
      // The narrowed range applies to the second byte only: after E0 A0 the third byte may again
      // be 80.
      next_low_ = 0x80;
      next_high_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    // Lead bytes (Unicode Table 3-7): the second byte's range excludes
    // overlong forms, surrogates and code points past U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
    } else if (b == 0xE0) {
      // Only one bound is set; the other still has its default, restored after each accepted
      // continuation byte.
      needed_ = 2, next_low_ = 0xA0;
    } else if (b == 0xED) {
      needed_ = 2, next_high_ = 0x9F;
    } else if (b >= 0xE1 && b <= 0xEF) {
      needed_ = 2;
    } else if (b == 0xF0) {
      needed_ = 3, next_low_ = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      needed_ = 3;
    } else if (b == 0xF4) {
      needed_ = 3, next_high_ = 0x8F;
    } else {
      return valid_ = false;
    }
  }
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  Utf8Validator validator;
  // The result can be ignored because finish also tests valid_.
  validator.feed(bytes);
  return validator.finish();
}

}  // namespace quillpane::text
