/*
 * Cuts text into views of the caller's buffer, which must outlive them; the non-empty lines are
 * copied into strings of their own.
 */
#include "base/text/lines.hpp"

namespace quillpane::text {

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      break;
    }
    auto line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

std::vector<std::string> non_empty_lines(std::string_view text) {
  std::vector<std::string> out;
  for (const auto line : lines(text)) {
    // The "\r" is already gone, so a bare "\r\n" line is dropped too.
    if (!line.empty()) out.emplace_back(line);
  }
  return out;
}

}  // namespace quillpane::text
