#pragma once
// Splitting program output into lines.
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::text {

// Splits at each "\n", removing one "\r" directly before it. A final line
// without "\n" counts; no empty line follows a final "\n" ("" has no lines).
// A "\r" that ends the text without a "\n" stays.
std::vector<std::string_view> lines(std::string_view text);

// The lines above of length greater than zero, otherwise untouched (a status
// line keeps its leading blank).
std::vector<std::string> non_empty_lines(std::string_view text);

}  // namespace quillpane::text
