#include "storage/note_attachments.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>

#include "base/files/regular_file.hpp"
#include "base/os_error.hpp"
#include "base/unique_fd.hpp"
#include "storage/mime_types.hpp"

namespace quillpane::storage {
namespace {

namespace fs = std::filesystem;

Result<fs::path> ensure_images_dir(const fs::path& data_dir) {
  const fs::path dir = data_dir / kNoteImagesDir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return err("Failed to create note-images dir: " + ec.message());
  return dir;
}

bool is_utf8(const std::string& text) { return g_utf8_validate_len(text.data(), text.size(), nullptr); }

// The answer of both commands: the path as text, when it is text.
Result<std::string> path_answer(const fs::path& path) {
  std::string text = path.string();
  if (!is_utf8(text)) return err("Invalid file path");
  return text;
}

Status write_all(const fs::path& path, const std::vector<uint8_t>& data) {
  // O_EXCL: never write through whatever may already sit at this name.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd) return err(os_error(errno));
  size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd.get(), data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(os_error(errno));
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return err(os_error(errno));
  return {};
}

// Fills a file beside `path` with `fill` and gives it the final name only once
// complete: a failed or interrupted write leaves nothing under that name, and
// a failed one nothing at all.
Status write_beside_then_rename(const fs::path& path, const std::function<Status(const fs::path&)>& fill) {
  const fs::path partial = path.parent_path() / ("." + path.filename().string() + ".part");
  Status filled = fill(partial);
  std::error_code ec;
  if (filled) {
    fs::rename(partial, path, ec);
    if (!ec) return {};
    filled = err(ec.message());
  }
  fs::remove(partial, ec);
  return filled;
}

}  // namespace

std::string new_uuid_v4() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_lower(uuid, text);
  return text;
}

std::string copied_file_extension(const fs::path& source) {
  const std::string name = source.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "bin";
  const std::string extension = name.substr(dot + 1);
  if (!is_utf8(extension)) return "bin";
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(extension.data(), extension.size()), g_free);
  return lower ? std::string(lower.get()) : "bin";
}

Result<std::string> save_note_image(const fs::path& data_dir, const std::vector<uint8_t>& data,
                                    const std::string& mime_type) {
  auto dir = TRY(ensure_images_dir(data_dir));
  const fs::path path = dir / (new_uuid_v4() + "." + mime_type_to_ext(mime_type));
  auto written = write_beside_then_rename(path, [&](const fs::path& partial) { return write_all(partial, data); });
  if (!written) return err("Failed to write file: " + written.error());
  return path_answer(path);
}

Result<std::string> copy_note_image(const fs::path& data_dir, const std::string& source_path) {
  std::error_code ec;
  const fs::path source(source_path);
  // Follows links: a link to nothing counts as nothing.
  const auto status = fs::status(source, ec);
  if (ec || status.type() == fs::file_type::not_found) return err("Source file does not exist: " + source_path);
  const std::string extension = copied_file_extension(source);
  auto dir = TRY(ensure_images_dir(data_dir));
  const fs::path path = dir / (new_uuid_v4() + "." + extension);
  // The source is anyone's file: a pipe, a device or a huge file must not stall or grow us.
  auto bytes = files::read_regular_file(source_path, kMaxAttachmentBytes);
  if (!bytes) return err("Failed to copy file: " + bytes.error());
  const std::vector<uint8_t> data(bytes->begin(), bytes->end());
  auto copied = write_beside_then_rename(path, [&](const fs::path& partial) { return write_all(partial, data); });
  if (!copied) return err("Failed to copy file: " + copied.error());
  return path_answer(path);
}

}  // namespace quillpane::storage
