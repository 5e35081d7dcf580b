#pragma once
// Checks that a byte stream is well-formed UTF-8 when it arrives in pieces,
// so that large files can be checked without holding them whole.
#include <cstdint>
#include <string_view>

namespace quillpane::text {

class Utf8Validator {
 public:
  // Feeds the next piece; a sequence may be split between pieces. Returns
  // false once the stream is known to be ill-formed (and from then on).
  bool feed(std::string_view bytes);
  // True when everything fed so far is well-formed and no sequence is left
  // unfinished.
  bool finish() const { return valid_ && needed_ == 0; }

 private:
  bool valid_ = true;
  int needed_ = 0;          // continuation bytes still expected
  uint8_t next_low_ = 0x80;  // range of the next continuation byte
  uint8_t next_high_ = 0xBF;
};

// True when `bytes` is well-formed UTF-8 as a whole.
bool is_valid_utf8(std::string_view bytes);

}  // namespace quillpane::text
