/*
 * Creates a uniquely named file in the executable's own folder, which keeps the later rename
 * within one folder, and swaps it in once its contents are on disk.
 */
#include "updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/os_error.hpp"

namespace quillpane::updater {

namespace fs = std::filesystem;

Result<FileBeside> FileBeside::create(const fs::path& executable, std::string_view suffix) {
  const fs::path folder = executable.parent_path();
  std::string name = (folder / ("." + executable.filename().string() + "-XXXXXX")).string();
  name += suffix;
  // The six X's must sit right before the suffix, whose length is passed along. For /opt/quillpane
  // and ".new" the pattern is /opt/.quillpane-XXXXXX.new, and the call fills in the real name.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return err("Cannot write beside the installed program in " + folder.string() + ": " + os_error(errno));
  return FileBeside(UniqueFd(fd), fs::path(name));
}

// Emptying the other path leaves one owner, so the moved-from object's destructor does not unlink
// the file.
FileBeside::FileBeside(FileBeside&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})) {}

FileBeside::~FileBeside() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

// Taking the replacement by value means each early return drops it and removes the file. The sync
// has to precede the rename, or a crash could leave the new name on incomplete contents.
Status replace_executable(const fs::path& executable, FileBeside replacement) {
  const auto fail = [](const std::string& step) { return err("Could not install the update: " + step + ": " + os_error(errno)); };
  if (::fchmod(replacement.fd(), 0755) != 0) return fail("making it executable");
  if (::fsync(replacement.fd()) != 0) return fail("writing it to disk");
  if (::rename(replacement.path().c_str(), executable.c_str()) != 0) return fail("putting it in place");
  replacement.keep();
  // The rename itself survives a crash only once the folder is synced.
  UniqueFd folder(::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new program is already in place by now, so trouble with the folder does not turn the
  // result into an error.
  if (folder) ::fsync(folder.get());
  return {};
}

}  // namespace quillpane::updater
