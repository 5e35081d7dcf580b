/*
 * Streams one regular file out of a gzip-compressed tar into a descriptor that stays the caller's
 * to close. The first loop of extract_executable walks the entry headers until one fits, and the
 * second copies that entry's blocks through write_all. Both loops share one reader that only moves
 * forward, so the first fitting entry wins and later ones are not looked at. Seeks use absolute
 * offsets, so out_fd has to be an empty file positioned at its start.
 */
#include "updater/archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "base/os_error.hpp"

namespace quillpane::updater {
namespace {

struct ReaderFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

// A write may take fewer bytes than asked: if 4 of 10 are taken, p moves on by 4 and the next
// round offers the other 6. A size of zero succeeds without a call.
Status write_all(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return err("Could not write the update: " + os_error(errno));
    p += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

Status extract_executable(const std::filesystem::path& path, int out_fd) {
  Reader reader(archive_read_new());
  if (!reader) return err("The update archive could not be read: out of memory");
  const auto unreadable = [&] {
    const char* why = archive_error_string(reader.get());
    return err(std::string("The update archive could not be read: ") + (why ? why : "unknown error"));
  };
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) return unreadable();

  archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(reader.get(), &entry);
    if (r == ARCHIVE_EOF) return err("The update archive holds no quillpane");
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return unreadable();
    // "./quillpane" fits after its prefix is dropped, while "bin/quillpane" does not. A folder or
    // link of the right name is passed over too.
    std::string_view name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    while (name.starts_with("./")) name.remove_prefix(2);
    if (name == kExecutableName && archive_entry_filetype(entry) == AE_IFREG) break;
  }
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  la_int64_t written = 0;
  for (;;) {
    const int r = archive_read_data_block(reader.get(), &block, &size, &offset);
    if (r == ARCHIVE_EOF) {
      // A hole at the end of a sparse entry is written by its size alone.
      if (archive_entry_size_is_set(entry) && ::ftruncate(out_fd, archive_entry_size(entry)) != 0)
        return err("Could not write the update: " + os_error(errno));
      return {};
    }
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return unreadable();
    // Sparse entries skip ahead.
    if (offset > written && ::lseek(out_fd, offset, SEEK_SET) < 0)
      return err("Could not write the update: " + os_error(errno));
    if (auto s = write_all(out_fd, block, size); !s) return s;
    // The position follows the entry's offsets, not the bytes copied: 512 bytes at offset 4096
    // after a first 1024 cause a seek to 4096 and leave 4608 here.
    written = offset + static_cast<la_int64_t>(size);
  }
}

}  // namespace quillpane::updater
