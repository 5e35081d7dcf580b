#pragma once
// Reading files named by pages, commands and repositories, which may be
// anything: a named pipe or a device must never block the reader or grow it
// without end. Files are opened without blocking (O_NONBLOCK, O_NOCTTY,
// O_CLOEXEC), following links, and only regular files are read, never more
// than a given number of bytes. Any thread; callers keep these reads off the
// main thread since a slow disk or network folder can still stall them.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::files {

// Error texts:
//   "{path}: {system text}"                 the file cannot be opened or read
//   "Not a regular file: {path}"            a folder, pipe, device or socket
//   "File is too large: {path} ({size} bytes, at most {limit})"
inline constexpr std::string_view kNotRegularPrefix = "Not a regular file: ";
inline constexpr std::string_view kTooLargePrefix = "File is too large: ";

struct RegularFile {
  UniqueFd fd;
  uint64_t size = 0;  // at the time of opening
};

// Opens `path` for reading when it is a regular file (after following links).
Result<RegularFile> open_regular_file(const std::string& path);

// The whole file, when it is a regular file of at most `max_bytes` (also when
// it grows while being read).
Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes);

// Whether an error of the functions above says the file was too large.
bool is_too_large(std::string_view error);

// The text of the too-large error, for readers that check sizes themselves.
std::string too_large_error(const std::string& path, uint64_t size, std::size_t max_bytes);

// read(2) that retries when interrupted: bytes read, 0 at the end, -1 on an error.
ssize_t read_some(int fd, char* buffer, std::size_t size);

}  // namespace quillpane::files
