#pragma once
// Test support: throwaway git repositories built with the real git, and runs
// of the worktree tests under each available locale.
#include <locale.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/process/process.hpp"
#include "base/text/trim.hpp"

namespace quillpane::worktree::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it. Its canonical path is used so
// that paths compare equal to what git prints.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillpane-git-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(pattern).string();
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Runs git in `cwd`; throws with git's error output when it fails.
inline std::string git_in(const std::string& cwd, std::vector<std::string> args) {
  auto output = process::run(process::Command("git", std::move(args)).in(cwd));
  if (!output) throw std::runtime_error("git could not start: " + output.error());
  if (!output->success()) throw std::runtime_error("git failed in " + cwd + ": " + output->err);
  return output->out;
}

inline bool git_succeeds(const std::string& cwd, std::vector<std::string> args) {
  auto output = process::run(process::Command("git", std::move(args)).in(cwd));
  return output && output->success();
}

// A repository "repo" inside a temporary parent folder, on branch "main" with
// one commit. Worktrees made by the code under test land in "{parent}/.worktrees".
class TestRepo {
 public:
  TestRepo() : root_(parent_.path() + "/repo") {
    fs::create_directories(root_);
    git({"init", "-q", "-b", "main"});
    git({"config", "user.name", "Test User"});
    git({"config", "user.email", "test@example.com"});
    git({"config", "commit.gpgsign", "false"});
    commit_file("README.md", "hello\n", "initial");
  }

  const std::string& parent() const { return parent_.path(); }
  const std::string& root() const { return root_; }
  std::string worktrees_folder() const { return parent_.path() + "/.worktrees"; }

  std::string git(std::vector<std::string> args) const { return git_in(root_, std::move(args)); }
  std::string git_at(const std::string& cwd, std::vector<std::string> args) const {
    return git_in(cwd, std::move(args));
  }

  void write(const std::string& relative, const std::string& content, const std::string& cwd = {}) const {
    write_file((cwd.empty() ? root_ : cwd) + "/" + relative, content);
  }

  // Writes, stages and commits one file; returns the new commit.
  std::string commit_file(const std::string& relative, const std::string& content, const std::string& message,
                          const std::string& cwd = {}) const {
    const auto where = cwd.empty() ? root_ : cwd;
    write(relative, content, where);
    git_in(where, {"add", relative});
    git_in(where, {"commit", "-q", "-m", message});
    return head(where);
  }

  std::string head(const std::string& cwd = {}) const {
    return std::string(text::trim(git_in(cwd.empty() ? root_ : cwd, {"rev-parse", "HEAD"})));
  }
  std::string branch(const std::string& cwd = {}) const {
    return std::string(text::trim(git_in(cwd.empty() ? root_ : cwd, {"rev-parse", "--abbrev-ref", "HEAD"})));
  }

 private:
  TempFolder parent_;
  std::string root_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline bool locale_installed(const std::string& name) {
  locale_t locale = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  ::freelocale(locale);
  return true;
}

// Base of the tests that run git: the parameter is the user's language that
// git inherits ("C", or German to prove that matched git output does not
// depend on it). Git's own user and system configuration are kept out.
class GitLocaleTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!locale_installed(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  }

 private:
  ScopedEnv lang_{"LANG", GetParam()};
  ScopedEnv lc_all_{"LC_ALL", std::nullopt};
  ScopedEnv lc_messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv language_{"LANGUAGE", std::nullopt};
  ScopedEnv global_{"GIT_CONFIG_GLOBAL", "/dev/null"};
  ScopedEnv system_{"GIT_CONFIG_NOSYSTEM", "1"};
};

inline auto test_locales() { return ::testing::Values(std::string("C"), std::string("de_DE.UTF-8")); }

inline std::string locale_name(const ::testing::TestParamInfo<std::string>& info) {
  return info.param == "C" ? "C" : "German";
}

}  // namespace quillpane::worktree::testing
