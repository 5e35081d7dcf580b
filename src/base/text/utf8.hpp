#pragma once
// Repair of byte strings that should be UTF-8 (decoded URL paths, file names).
#include <string>
#include <string_view>

namespace quillpane::text {

// Returns `bytes` with every ill-formed subsequence replaced by U+FFFD, one
// replacement per maximal subpart as the Unicode standard recommends (so a
// truncated sequence costs one replacement, a stray byte one each).
std::string to_valid_utf8(std::string_view bytes);

}  // namespace quillpane::text
