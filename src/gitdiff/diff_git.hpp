#pragma once
// How the diff commands run git: the program is looked up once per command
// call on the tool search path (absolute folders only, so a "git" in the
// user's repository never runs), the child gets that search path as PATH, and
// every failure reads as no output. Nothing is logged.
#include <optional>
#include <string>
#include <vector>

namespace quillpane::gitdiff {

class DiffGit {
 public:
  explicit DiffGit(std::string search_path);

  // Standard output (raw bytes) of a run that started and exited with 0;
  // none for every other outcome.
  std::optional<std::string> run(const std::string& cwd, const std::vector<std::string>& args) const;

  // The top folder of the work tree that holds `folder`; none when `folder`
  // is not inside a work tree (a bare repository or a ".git" folder included).
  std::optional<std::string> top_level(const std::string& folder) const;

 private:
  std::string search_path_;
  std::optional<std::string> program_;
};

}  // namespace quillpane::gitdiff
