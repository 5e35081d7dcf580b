#include "gitdiff/diff_git.hpp"

#include "lib/process/process.hpp"

namespace quillpane::gitdiff {

DiffGit::DiffGit(std::string search_path) : search_path_(std::move(search_path)) {
  if (auto found = process::find_program("git", search_path_)) program_ = std::move(found).value();
}

std::optional<std::string> DiffGit::run(const std::string& cwd,
                                        const std::vector<std::string>& args) const {
  if (!program_) return std::nullopt;
  // A NUL would cut an argument short and name another file or folder.
  if (cwd.find('\0') != std::string::npos) return std::nullopt;
  for (const auto& arg : args)
    if (arg.find('\0') != std::string::npos) return std::nullopt;
  process::Command command(*program_, args);
  command.in(cwd).set_env("PATH", search_path_);
  // These runs poll in the background: they must not take the index lock
  // that the user's own git commands need at the same moment.
  command.set_env("GIT_OPTIONAL_LOCKS", "0");
  auto output = process::run(command);
  if (!output || !output->success()) return std::nullopt;
  return std::move(output->out);
}

std::optional<std::string> DiffGit::top_level(const std::string& folder) const {
  auto out = run(folder, {"rev-parse", "--show-toplevel"});
  if (!out) return std::nullopt;
  // Only git's own line end: a folder name may end in blanks.
  if (!out->empty() && out->back() == '\n') out->pop_back();
  if (out->empty()) return std::nullopt;
  return out;
}

}  // namespace quillpane::gitdiff
