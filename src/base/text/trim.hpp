#pragma once
// Trimming by the Unicode White_Space property (not just ASCII blanks).
#include <string_view>

namespace quillpane::text {

// `text` without the white space at both ends. Works on UTF-8; bytes that are
// not valid UTF-8 are never taken for white space.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// True for the code points of the Unicode White_Space property.
bool is_white_space(char32_t c);

}  // namespace quillpane::text
