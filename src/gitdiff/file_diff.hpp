#pragma once
// One changed file's text before and after, its diff and its language, for
// the side-by-side view. Git failures and files that are not regular UTF-8
// text give empty texts; paths outside the work tree and files too large to
// show are refused.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gitdiff/diff_git.hpp"
#include "base/result.hpp"

namespace quillpane::gitdiff {

// The most of a file's text, before or after, that a diff shows.
inline constexpr std::size_t kMaxDiffFileBytes = 4 * 1024 * 1024;
// The most of git's diff text for one file (both versions and context).
inline constexpr std::size_t kMaxDiffTextBytes = 3 * kMaxDiffFileBytes;

// Error texts besides the too-large text of files::read_regular_file.
//   "Path is outside the repository: {path}"
//   "Diff is too large: {path} (more than {limit})"

struct GitFileDiff {
  std::string path;         // as the caller gave it
  std::string old_content;  // the text in the last commit
  std::string new_content;  // the text in the work tree
  std::string diff_text;
  std::string status;  // "modified", "added" or "deleted"
  std::string language;

  bool operator==(const GitFileDiff&) const = default;
};

void to_json(nlohmann::ordered_json& j, const GitFileDiff& diff);

// The repository of one command call: git found once, and the work tree's top
// folder, against which the caller's file paths are read (the folder itself
// when it is in no work tree). Only paths that stay inside that folder once
// "..", absolute forms and links are resolved are answered.
class DiffRepository {
 public:
  DiffRepository(const std::string& root_path, std::string search_path);
  Result<GitFileDiff> file_diff(const std::string& file_path) const;

 private:
  Status check_inside(const std::string& file_path) const;

  DiffGit git_;
  std::string folder_;
  std::string real_folder_;  // folder_ with every link resolved
};

// The diff of one file of the repository at `root_path` (the path relative
// to the work tree's top folder).
Result<GitFileDiff> compute_file_diff(const std::string& root_path, const std::string& file_path,
                                      const std::string& search_path);

// One diff per path, in order, sharing one repository lookup; the first
// refused path refuses the whole call.
Result<std::vector<GitFileDiff>> compute_file_diffs(const std::string& root_path,
                                                    const std::vector<std::string>& file_paths,
                                                    const std::string& search_path);

// The diff shown for a file that git does not know yet: every line added.
std::string new_file_diff(const std::string& file_path, const std::string& content);

}  // namespace quillpane::gitdiff
