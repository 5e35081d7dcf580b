#pragma once
// A real git repository in a throwaway folder for the diff tests: no commit
// yet, a fixed identity, and the user's own git configuration kept out.
#include <filesystem>
#include <string>
#include <vector>

#include "base/expanded_path.hpp"
#include "worktree/test_repo.hpp"

namespace quillpane::gitdiff::testing {

using worktree::testing::ScopedEnv;

class TestRepo {
 public:
  TestRepo() : root_(folder_.path() + "/repo") {
    std::filesystem::create_directories(root_);
    git({"init", "-q", "-b", "main"});
    git({"config", "user.name", "Test User"});
    git({"config", "user.email", "test@example.com"});
    git({"config", "commit.gpgsign", "false"});
    git({"config", "core.autocrlf", "false"});
  }

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  // The folder that holds the repository: a place outside any work tree.
  const std::string& outside() const { return folder_.path(); }

  void write(const std::string& relative, const std::string& content) const {
    worktree::testing::write_file(path(relative), content);
  }
  void remove(const std::string& relative) const { std::filesystem::remove_all(path(relative)); }
  std::string git(std::vector<std::string> args) const {
    return worktree::testing::git_in(root_, std::move(args));
  }
  void commit_all(const std::string& message = "commit") const {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
  }

 private:
  ScopedEnv global_{"GIT_CONFIG_GLOBAL", "/dev/null"};
  ScopedEnv system_{"GIT_CONFIG_NOSYSTEM", "1"};
  worktree::testing::TempFolder folder_;
  std::string root_;
};

// The search path the commands use.
inline std::string test_search_path() { return expanded_path(); }

}  // namespace quillpane::gitdiff::testing
