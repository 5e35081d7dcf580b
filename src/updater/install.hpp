#pragma once
// Replacing the installed executable: the new one is written beside it,
// synced and renamed over it, so the old one stays whole until the new one
// is in place and a failure at any step leaves it untouched.
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::updater {

// A file made beside the installed executable; removed when dropped unless
// it was put in place.
class FileBeside {
 public:
  // Error: "Cannot write beside the installed program in {folder}: {reason}".
  static Result<FileBeside> create(const std::filesystem::path& executable, std::string_view suffix);

  FileBeside(FileBeside&&) noexcept;
  FileBeside& operator=(FileBeside&&) = delete;
  FileBeside(const FileBeside&) = delete;
  ~FileBeside();

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }
  // The file is no longer removed when dropped.
  void keep() { path_.clear(); }

 private:
  FileBeside(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  UniqueFd fd_;
  std::filesystem::path path_;
};

// Makes `replacement` executable, syncs it and renames it over `executable`,
// then syncs the folder. Error: "Could not install the update: {reason}".
Status replace_executable(const std::filesystem::path& executable, FileBeside replacement);

}  // namespace quillpane::updater
