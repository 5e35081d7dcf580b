#include "gitdiff/diff_git.hpp"

#include "base/process/process.hpp"

namespace quillpane::gitdiff {

DiffGit::DiffGit(std::string search_path) : search_path_(std::move(search_path)) {
  if (auto found = process::find_program("git", search_path_)) program_ = std::move(found).value();
}

Result<std::string> DiffGit::run(const std::string& cwd, const std::vector<std::string>& args,
                                 std::size_t max_output) const {
  if (!program_) return err(kGitFailed);
  // A NUL would cut an argument short and name another file or folder.
  if (cwd.find('\0') != std::string::npos) return err(kGitFailed);
  for (const auto& arg : args)
    if (arg.find('\0') != std::string::npos) return err(kGitFailed);
  // A repository's configuration may name a file-system monitor program;
  // these runs poll in the background and must not start it.
  std::vector<std::string> argv{"-c", "core.fsmonitor=false"};
  argv.insert(argv.end(), args.begin(), args.end());
  process::Command command(*program_, std::move(argv));
  command.in(cwd).set_env("PATH", search_path_).limit_output(max_output);
  // They must not take the index lock that the user's own git commands need
  // at the same moment either.
  command.set_env("GIT_OPTIONAL_LOCKS", "0");
  auto output = process::run(command);
  if (!output) return err(kGitFailed);
  if (output->out_too_large) return err(kGitOutputTooLarge);
  if (!output->success()) return err(kGitFailed);
  return std::move(output->out);
}

std::optional<std::string> DiffGit::top_level(const std::string& folder) const {
  auto out = run(folder, {"rev-parse", "--show-toplevel"});
  if (!out) return std::nullopt;
  // Only git's own line end: a folder name may end in blanks.
  if (!out->empty() && out->back() == '\n') out->pop_back();
  if (out->empty()) return std::nullopt;
  return std::move(out).value();
}

}  // namespace quillpane::gitdiff
