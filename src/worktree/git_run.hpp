#pragma once
// How the worktree operations run git: in a given folder, with the inherited
// environment, output captured whole, and the fixed error texts of each run.
#include <string>
#include <vector>

#include "lib/process/process.hpp"
#include "lib/result.hpp"

namespace quillpane::worktree {

struct GitRun {
  std::string cwd;
  std::vector<std::string> args;
  // For runs whose output is matched against git's English words: with the
  // user's language git would answer in its translation and the match fail.
  bool c_locale = false;
};

// Git's output, decoded lossily as UTF-8.
struct GitOutput {
  bool success = false;
  std::string out;
  std::string err;
};

// Runs git; the error is the start failure's cause (the system's text).
Result<GitOutput> run_git(const GitRun& run);

// Runs git and checks its exit: a start failure gives "Failed to run git
// {words}: {cause}", a non-zero exit "git {words} failed: {stderr}" (untrimmed).
Result<GitOutput> run_git_checked(const GitRun& run, const std::string& words);

}  // namespace quillpane::worktree
