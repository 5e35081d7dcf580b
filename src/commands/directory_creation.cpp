/*
 * Decides whether a requested folder may be created and, as a separate step, creates it with its
 * missing parents. create_directories does not repeat the checks, so a caller has to run
 * check_directory_request first.
 */
#include "commands/directory_creation.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "base/os_error.hpp"
#include "base/text/path_components.hpp"
#include "base/text/path_text.hpp"

namespace quillpane::commands {

Status check_directory_request(const std::string& path, bool confirmed,
                               const std::optional<std::string>& home) {
  // The empty test guards front(), which needs at least one character.
  if (path.empty() || path.front() != '/') return err("Path must be absolute");
  if (!confirmed && home && !text::path_starts_with(path, *home)) return err("CONFIRM_OUTSIDE_HOME");
  return {};
}

namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir, then the missing parents first when the parent is what is missing.
int make(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  // Saved at once, because later system calls may overwrite errno.
  int error = errno;
  if (error == ENOENT) {
    const auto parent = text::parent_folder(path);
    if (parent && !parent->empty() && *parent != path) {
      // With only "/a" present, "/a/b/c" fails first, "/a/b" is made here, and the second mkdir
      // then succeeds.
      if (const int parent_error = make(std::string(*parent)); parent_error != 0) return parent_error;
      if (::mkdir(path.c_str(), 0777) == 0) return 0;
      error = errno;
    }
  }
  // Made meanwhile by someone else, or there already.
  if (is_folder(path)) return 0;
  return error;
}

}  // namespace

Status create_directories(const std::string& path) {
  // c_str() would end at the NUL, and a shorter path would be created.
  if (path.find('\0') != std::string::npos) return err(os_error(EINVAL));
  if (const int error = make(path); error != 0) return err(os_error(error));
  return {};
}

}  // namespace quillpane::commands
