#pragma once
// How the worktree operations run git: in a given folder, with the inherited
// environment, output captured up to a limit, and the fixed error texts of
// each run. A repository's file-system monitor program is never started and
// optional locks are never taken (these runs go beside the user's own git).
// Values from outside (branch names, start points, paths) go after
// "--end-of-options" or "--"; check_git_value() refuses the rest.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/process/process.hpp"
#include "base/result.hpp"

namespace quillpane::worktree {

// The C locale is for runs whose output is matched against git's English
// words: with the user's language git would answer in its translation and the
// match fail.
enum class Locale { User, C };

struct GitRun {
  std::string cwd;
  std::vector<std::string> args;
  Locale locale = Locale::User;
};

// Git's output, decoded lossily as UTF-8.
struct GitOutput {
  bool success = false;
  std::string out;
  std::string err;
};

// Output past this ends the run with the error "output is too large".
inline constexpr std::size_t kMaxGitOutput = 64 * 1024 * 1024;

// Runs git; the error is the start failure's cause (the system's text).
Result<GitOutput> run_git(const GitRun& run);

// Runs git and checks its exit: a start failure gives "Failed to run git
// {words}: {cause}", a non-zero exit "git {words} failed: {stderr}" (untrimmed).
Result<GitOutput> run_git_checked(const GitRun& run, const std::string& words);

// A value that git would read as an option where a name belongs: "{what}
// cannot start with \"-\": {value}".
Status check_git_value(std::string_view what, std::string_view value);

}  // namespace quillpane::worktree
