#pragma once
// Reading work-tree files as UTF-8 text. Only regular files are read (after
// following links): a named pipe or a device would block or never end.
#include <cstdint>
#include <optional>
#include <string>

namespace quillpane::gitdiff {

// The file's number of lines by the line rule (a final line without "\n"
// counts; an empty file has none), read in pieces so memory stays bounded.
// None when it cannot be read or is not well-formed UTF-8.
std::optional<int64_t> count_text_lines(const std::string& path);

// The whole file, when it can be read and is well-formed UTF-8.
std::optional<std::string> read_text_file(const std::string& path);

}  // namespace quillpane::gitdiff
