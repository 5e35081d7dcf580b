#pragma once
// Percent-decoding of URL paths, shared by the application and local-file schemes.
#include <string>
#include <string_view>

namespace quillpane::text {

// Turns every "%XX" (two hex digits, either case) into its byte. A "%" that is
// not followed by two hex digits is kept as it stands. The result is raw bytes
// and may be invalid UTF-8 (see to_valid_utf8).
std::string percent_decode(std::string_view text);

}  // namespace quillpane::text
