#pragma once
// How the diff commands run git: the program is looked up once per command
// call on the tool search path (absolute folders only, so a "git" in the
// user's repository never runs), the child gets that search path as PATH, and
// every failure reads as an error text. Nothing is logged.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillpane::gitdiff {

// Limit of a run's standard output unless the caller gives one: file lists
// and counts of very large repositories still fit.
inline constexpr std::size_t kMaxListOutput = 64 * 1024 * 1024;

// Errors of DiffGit::run.
inline constexpr const char* kGitFailed = "git failed";
inline constexpr const char* kGitOutputTooLarge = "git output is too large";

class DiffGit {
 public:
  explicit DiffGit(std::string search_path);

  // Standard output (raw bytes) of a run that started and exited with 0
  // within `max_output` bytes; kGitOutputTooLarge when it wrote more (the run
  // is ended then), kGitFailed for every other outcome.
  Result<std::string> run(const std::string& cwd, const std::vector<std::string>& args,
                          std::size_t max_output = kMaxListOutput) const;

  // The top folder of the work tree that holds `folder`; none when `folder`
  // is not inside a work tree (a bare repository or a ".git" folder included).
  std::optional<std::string> top_level(const std::string& folder) const;

 private:
  std::string search_path_;
  std::optional<std::string> program_;
};

}  // namespace quillpane::gitdiff
