#pragma once
// One changed file's text before and after, its diff and its language, for
// the side-by-side view. Git failures and unreadable files give empty texts.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gitdiff/diff_git.hpp"

namespace quillpane::gitdiff {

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
// when it is in no work tree).
class DiffRepository {
 public:
  DiffRepository(const std::string& root_path, std::string search_path);
  GitFileDiff file_diff(const std::string& file_path) const;

 private:
  DiffGit git_;
  std::string folder_;
};

// The diff of one file of the repository at `root_path` (the path relative
// to the work tree's top folder).
GitFileDiff compute_file_diff(const std::string& root_path, const std::string& file_path,
                              const std::string& search_path);

// One diff per path, in order, sharing one repository lookup.
std::vector<GitFileDiff> compute_file_diffs(const std::string& root_path,
                                            const std::vector<std::string>& file_paths,
                                            const std::string& search_path);

// The diff shown for a file that git does not know yet: every line added.
std::string new_file_diff(const std::string& file_path, const std::string& content);

}  // namespace quillpane::gitdiff
