#pragma once
// Folder trees in a throwaway folder, for the scan and detection tests.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/test_support.hpp"

namespace quillpane::scanner::testing {

class TestTree {
 public:
  std::string root() const { return dir_.path().string(); }
  std::string path(const std::string& relative) const { return (dir_.path() / relative).string(); }

  // Files and folders (names ending in "/") under `folder`.
  const TestTree& make(const std::string& folder, const std::vector<std::string>& names) const {
    std::filesystem::create_directories(dir_.path() / folder);
    for (const auto& name : names) {
      const auto full = dir_.path() / folder / name;
      if (name.ends_with("/")) {
        std::filesystem::create_directories(full);
      } else {
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << "";
      }
    }
    return *this;
  }
  void link(const std::string& target, const std::string& relative) const {
    std::filesystem::create_symlink(target, dir_.path() / relative);
  }

 private:
  db::testing::TempDir dir_;
};

}  // namespace quillpane::scanner::testing
