#pragma once
// Turns the raw byte stream of a terminal into text chunks: a character whose
// bytes are split between two reads is held back until it is whole, and
// invalid bytes become U+FFFD (one per maximal invalid subpart).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane::pty {

// How many leading bytes of `data` can be sent now: all of it, unless it ends
// in the first bytes of a multi-byte sequence (looking at most four bytes back),
// which are then kept for the next read.
std::size_t utf8_head_length(std::string_view data);

// `bytes` as valid UTF-8, invalid sequences replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes);

class OutputDecoder {
 public:
  // The text to send for one read, or none when everything was held back.
  std::optional<std::string> push(std::string_view bytes);
  // At end of file: the held-back bytes, decoded, or none when there are none.
  std::optional<std::string> finish();
  std::size_t carried() const { return carry_.size(); }

 private:
  std::string carry_;
};

}  // namespace quillpane::pty
