#include "worktree/git_run.hpp"

#include "base/text/utf8.hpp"

namespace quillpane::worktree {

Result<GitOutput> run_git(const GitRun& run) {
  // "git" is looked up over the absolute elements of PATH only, so a file
  // named git in the repository can never be the one that runs.
  std::vector<std::string> args{"-c", "core.fsmonitor=false"};
  args.insert(args.end(), run.args.begin(), run.args.end());
  process::Command command("git", std::move(args));
  command.in(run.cwd).set_env("GIT_OPTIONAL_LOCKS", "0").limit_output(kMaxGitOutput);
  if (run.locale == Locale::C) command.c_locale();
  auto output = TRY(process::run(command));
  if (output.out_too_large) return err("output is too large");
  return GitOutput{output.success(), text::to_valid_utf8(output.out),
                   text::to_valid_utf8(output.err)};
}

Result<GitOutput> run_git_checked(const GitRun& run, const std::string& words) {
  auto output = run_git(run);
  if (!output) return err("Failed to run git " + words + ": " + output.error());
  if (!output->success) return err("git " + words + " failed: " + output->err);
  return output;
}

Status check_git_value(std::string_view what, std::string_view value) {
  if (value.starts_with("-"))
    return err(std::string(what) + " cannot start with \"-\": " + std::string(value));
  return {};
}

}  // namespace quillpane::worktree
