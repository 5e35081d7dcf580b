#include "gitdiff/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/text/utf8_validator.hpp"
#include "lib/unique_fd.hpp"

namespace quillpane::gitdiff {

namespace {

// Open and a regular file, or an empty descriptor.
UniqueFd open_regular(const std::string& path) {
  if (path.find('\0') != std::string::npos) return {};
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return fd;
}

// Bytes read, 0 at the end, -1 on an error.
ssize_t read_some(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

constexpr size_t kChunk = 64 * 1024;

}  // namespace

std::optional<int64_t> count_text_lines(const std::string& path) {
  const auto fd = open_regular(path);
  if (!fd) return std::nullopt;
  text::Utf8Validator validator;
  char buffer[kChunk];
  int64_t newlines = 0;
  char last = '\n';
  for (;;) {
    const ssize_t n = read_some(fd.get(), buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    const std::string_view piece(buffer, static_cast<size_t>(n));
    if (!validator.feed(piece)) return std::nullopt;
    newlines += std::count(piece.begin(), piece.end(), '\n');
    last = piece.back();
  }
  if (!validator.finish()) return std::nullopt;
  return newlines + (last != '\n' ? 1 : 0);
}

std::optional<std::string> read_text_file(const std::string& path) {
  const auto fd = open_regular(path);
  if (!fd) return std::nullopt;
  std::string content;
  char buffer[kChunk];
  for (;;) {
    const ssize_t n = read_some(fd.get(), buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  if (!text::is_valid_utf8(content)) return std::nullopt;
  return content;
}

}  // namespace quillpane::gitdiff
