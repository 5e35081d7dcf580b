/*
 * Merges one branch into another in the main worktree, and tells whether a branch is already
 * merged into the default one. A merge needs a worktree without changes; it notes the starting
 * point, switches to the target, merges and goes back, but stays on the target when there are
 * conflicts. Refusals, conflicts and successes come back as a MergeResult, other git failures as
 * an error.
 */
#include "worktree/merge.hpp"

#include "base/text/lines.hpp"
#include "base/text/trim.hpp"
#include "worktree/git_run.hpp"
#include "worktree/git_worktrees.hpp"

namespace quillpane::worktree {

namespace {

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

MergeResult refused(std::string message) { return MergeResult{false, std::move(message), false, {}}; }

// Where the main worktree goes back to after the merge: its branch, or the
// commit it had checked out when it was on a detached HEAD ("git checkout
// HEAD" would succeed without going anywhere).
struct Start {
  std::string branch;  // as git names it; "HEAD" when detached
  std::string ref;     // what to check out to return
};

Result<Start> read_start(const std::string& root_path) {
  auto branch = TRY(get_current_branch(root_path));
  // On branch dev both fields are dev. When detached, branch stays "HEAD" and ref is the commit id
  // without its line break.
  if (branch != "HEAD") return Start{branch, branch};
  auto commit = TRY(run_git_checked({root_path, {"rev-parse", "HEAD"}}, "rev-parse"));
  return Start{branch, std::string(text::trim(commit.out))};
}

// Switches to the target, creating it at the current commit when it does not exist.
Status switch_to_target(const std::string& root_path, const std::string& target) {
  // "--" after the name: a name that is also a file's is still the branch.
  auto checkout = run_git({root_path, {"checkout", target, "--"}, Locale::C});
  if (!checkout) return err("Failed to run git checkout: " + checkout.error());
  if (checkout->success) return {};
  // Only git's messages for an unknown name lead on to creating the branch; other refusals are
  // passed on. The match is on English text, hence Locale::C above.
  if (!contains(checkout->err, "did not match any") && !contains(checkout->err, "not a commit") &&
      !contains(checkout->err, "invalid reference")) {
    return err("Failed to checkout " + target + ": " + checkout->err);
  }
  auto create = run_git({root_path, {"checkout", "-b", target}});
  if (!create) return err("Failed to create branch: " + create.error());
  if (!create->success) return err("Failed to create branch '" + target + "': " + create->err);
  return {};
}

std::string switch_back_warning(const Start& start, const std::string& cause, const std::string& target) {
  return " Warning: could not switch back to '" + start.ref + "': " + cause +
         ". Your main worktree is now on '" + target + "'.";
}

// The remote's default branch, else "main", else "master".
Result<std::string> default_branch(const std::string& root_path) {
  // Git fails here when origin/HEAD is not set, which just leads to the candidates below.
  // Otherwise refs/remotes/origin/develop gives develop.
  auto origin = run_git({root_path, {"symbolic-ref", "refs/remotes/origin/HEAD"}});
  if (!origin) return err("Failed to run git symbolic-ref: " + origin.error());
  constexpr std::string_view kOrigin = "refs/remotes/origin/";
  const auto ref = text::trim(origin->out);
  if (origin->success && ref.substr(0, kOrigin.size()) == kOrigin) {
    return std::string(ref.substr(kOrigin.size()));
  }
  for (const char* candidate : {"main", "master"}) {
    auto found = run_git({root_path, {"rev-parse", "--verify", candidate}});
    if (!found) return err("Failed to run git rev-parse: " + found.error());
    if (found->success) return std::string(candidate);
  }
  return err("Could not determine default branch");
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const MergeResult& result) {
  j = nlohmann::ordered_json{{"success", result.success},
                             {"message", result.message},
                             {"hasConflicts", result.has_conflicts},
                             {"conflictFiles", result.conflict_files}};
}

Result<MergeResult> merge_into_branch(const std::string& root_path, const std::string& source,
                                      const std::string& target) {
  if (source == target) return refused("Source and target branch are the same.");
  TRY(check_git_value("Branch name", source));
  TRY(check_git_value("Branch name", target));

  auto status = TRY(check_status(root_path));
  if (!status.empty()) {
    return refused("The main worktree has " + std::to_string(status.size()) +
                   " uncommitted change(s). Please commit or stash them first.");
  }

  // Read before the switch, because afterwards the place to return to is lost.
  auto start = TRY(read_start(root_path));
  const bool switches = start.branch != target;
  if (switches) {
    TRY(switch_to_target(root_path, target));
  }

  // Locale::C because the output is searched for English words below. After --end-of-options git
  // does not take source for an option.
  auto merge = run_git({root_path, {"merge", "--end-of-options", source}, Locale::C});
  if (!merge) return err("Failed to run git merge: " + merge.error());

  if (merge->success) {
    std::string message = "Successfully merged '" + source + "' into '" + target + "'.";
    // The merge is already done, so a failed return only adds a warning and success stays true.
    if (switches) {
      auto back = run_git({root_path, {"checkout", start.ref, "--"}});
      if (!back) {
        message += switch_back_warning(start, back.error(), target);
      } else if (!back->success) {
        message += switch_back_warning(start, std::string(text::trim(back->err)), target);
      }
    }
    return MergeResult{true, std::move(message), false, {}};
  }

  const std::string combined = merge->out + "\n" + merge->err;
  if (contains(combined, "CONFLICT") || contains(combined, "Merge conflict")) {
    std::vector<std::string> files;
    // The filter U leaves just the unmerged paths. If the diff cannot be run, the list stays empty
    // and the conflict is still reported.
    if (auto diff = run_git({root_path, {"diff", "--name-only", "--diff-filter=U"}})) {
      files = text::non_empty_lines(diff->out);
    }
    // Left in progress on the target so the user can resolve it there.
    return MergeResult{false,
                       "Merge conflicts detected when merging '" + source + "' into '" + target +
                           "'. Resolve them in your terminal or editor, then commit the result.",
                       true, std::move(files)};
  }

  (void)run_git({root_path, {"merge", "--abort"}});
  // The abort has to come first, because git refuses to change branches in the middle of a merge.
  // Both results are dropped so that the caller gets the merge's own error.
  if (switches) (void)run_git({root_path, {"checkout", start.ref, "--"}});
  return err("git merge failed: " + merge->err);
}

bool merged_list_contains(std::string_view output, std::string_view branch) {
  for (const auto line : text::lines(output)) {
    auto name = text::trim(line);
    // Git marks the current branch with "*" and one checked out in another worktree with "+", so
    // "* main" becomes "main". The whole name must then match: feat is not found in feature.
    if (name.starts_with("* ") || name.starts_with("+ ")) name.remove_prefix(2);
    if (name == branch) return true;
  }
  return false;
}

Result<bool> is_branch_merged(const std::string& root_path, const std::string& branch_name) {
  const auto base = TRY(default_branch(root_path));
  // The list includes the base itself, so asking about the default branch gives true; a name that
  // is no local branch gives false.
  auto merged = TRY(run_git_checked({root_path, {"branch", "--merged=" + base}}, "branch --merged"));
  return merged_list_contains(merged.out, branch_name);
}

}  // namespace quillpane::worktree
