/*
 * Counts a file's lines or loads it whole, refusing content that is not UTF-8. Counting streams
 * fixed-size pieces through one validator, while loading checks the finished string.
 */
#include "gitdiff/text_file.hpp"

#include <algorithm>

#include "base/files/regular_file.hpp"
#include "base/text/utf8_validator.hpp"

namespace quillpane::gitdiff {

std::optional<int64_t> count_text_lines(const std::string& path) {
  auto file = files::open_regular_file(path);
  if (!file || file->size > kMaxCountedBytes) return std::nullopt;
  text::Utf8Validator validator;
  char buffer[64 * 1024];
  uint64_t total = 0;
  int64_t newlines = 0;
  // Starting as a newline makes an empty file give 0. For "a\nb" the last byte is 'b', so one
  // newline gives 2 lines.
  char last = '\n';
  for (;;) {
    const ssize_t n = files::read_some(file->fd.get(), buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > kMaxCountedBytes) return std::nullopt;  // grew while being read
    const std::string_view piece(buffer, static_cast<size_t>(n));
    if (!validator.feed(piece)) return std::nullopt;
    newlines += std::count(piece.begin(), piece.end(), '\n');
    last = piece.back();
  }
  // A character may be split between two reads; one still incomplete at the end shows up only
  // here.
  if (!validator.finish()) return std::nullopt;
  return newlines + (last != '\n' ? 1 : 0);
}

Result<std::string> read_text_file(const std::string& path, std::size_t max_bytes) {
  auto content = TRY(files::read_regular_file(path, max_bytes));
  if (!text::is_valid_utf8(content)) return err("Not UTF-8 text: " + path);
  return content;
}

}  // namespace quillpane::gitdiff
