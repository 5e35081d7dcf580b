/*
 * Opens a path without waiting, checks the kind and size on the open descriptor, and then reads in
 * pieces of at most 64 KiB. The size limit is tested twice, once against the measured size and
 * again before each piece is appended. Failures come back as texts whose prefixes let callers tell
 * the kinds apart.
 */
#include "base/files/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/os_error.hpp"

namespace quillpane::files {

namespace {

std::string limit_text(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  // Only whole multiples are shortened: 2097152 becomes "2 MiB", while 1572864 stays "1572864
  // bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string system_error(const std::string& path, int code) { return path + ": " + os_error(code); }

}  // namespace

ssize_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::string too_large_error(const std::string& path, uint64_t size, std::size_t max_bytes) {
  return std::string(kTooLargePrefix) + path + " (" + std::to_string(size) + " bytes, at most " +
         limit_text(max_bytes) + ")";
}

bool is_too_large(std::string_view error) { return error.starts_with(kTooLargePrefix); }

Result<RegularFile> open_regular_file(const std::string& path) {
  // c_str() would end at the NUL, and open would then get a different, shorter path.
  if (path.find('\0') != std::string::npos) return err(system_error(path, EINVAL));
  // Without O_NONBLOCK, opening a named pipe waits for a writer forever.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return err(system_error(path, errno));
  struct stat st {};
  // Asking the descriptor rather than the path means that the file checked is the file read, even
  // if the path is replaced in between.
  if (::fstat(fd.get(), &st) != 0) return err(system_error(path, errno));
  if (!S_ISREG(st.st_mode)) return err(std::string(kNotRegularPrefix) + path);
  return RegularFile{std::move(fd), static_cast<uint64_t>(st.st_size)};
}

Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
  auto file = TRY(open_regular_file(path));
  if (file.size > max_bytes) return err(too_large_error(path, file.size, max_bytes));
  std::string content;
  // The check above bounds this reservation by max_bytes.
  content.reserve(static_cast<std::size_t>(file.size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read_some(file.fd.get(), buffer, sizeof buffer);
    if (n < 0) return err(system_error(path, errno));
    if (n == 0) return content;
    // The file grew after it was measured.
    if (content.size() + static_cast<std::size_t>(n) > max_bytes)
      return err(too_large_error(path, content.size() + static_cast<std::size_t>(n), max_bytes));
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace quillpane::files
