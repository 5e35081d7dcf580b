#pragma once
// Reading work-tree files as UTF-8 text. Only regular files are read (after
// following links), with a limit: a named pipe, a device or a huge file would
// block the reader or never end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace quillpane::gitdiff {

// Larger files are not counted: the summary would wait on them for seconds.
inline constexpr std::size_t kMaxCountedBytes = 64 * 1024 * 1024;

// The file's number of lines by the line rule (a final line without "\n"
// counts; an empty file has none), read in pieces so memory stays bounded.
// None when it cannot be read, is larger than kMaxCountedBytes or is not
// well-formed UTF-8.
std::optional<int64_t> count_text_lines(const std::string& path);

// The whole file, when it is a regular file of at most `max_bytes` and
// well-formed UTF-8. Errors: those of files::read_regular_file, and
// "Not UTF-8 text: {path}".
Result<std::string> read_text_file(const std::string& path, std::size_t max_bytes);

}  // namespace quillpane::gitdiff
