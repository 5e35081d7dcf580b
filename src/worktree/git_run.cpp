#include "worktree/git_run.hpp"

#include "lib/text/utf8.hpp"

namespace quillpane::worktree {

Result<GitOutput> run_git(const GitRun& run) {
  // "git" is looked up over the absolute elements of PATH only, so a file
  // named git in the repository can never be the one that runs.
  process::Command command("git", run.args);
  command.in(run.cwd);
  if (run.c_locale) command.c_locale();
  auto output = process::run(command);
  if (!output) return err(output.error());
  return GitOutput{output->success(), text::to_valid_utf8(output->out),
                   text::to_valid_utf8(output->err)};
}

Result<GitOutput> run_git_checked(const GitRun& run, const std::string& words) {
  auto output = run_git(run);
  if (!output) return err("Failed to run git " + words + ": " + output.error());
  if (!output->success) return err("git " + words + " failed: " + output->err);
  return output;
}

}  // namespace quillpane::worktree
