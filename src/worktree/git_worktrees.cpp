/*
 * Manages git worktrees and their branches by running git and reading its text output. No state is
 * kept between calls. list_worktrees combines parse_worktree_porcelain, which works on text alone,
 * with is_worktree_rebasing, which looks at the disk. Most operations pass on the error of
 * run_git_checked, while add_worktree examines its first run itself because one kind of failure
 * leads to a second attempt.
 */
#include "worktree/git_worktrees.hpp"

#include <filesystem>

#include "base/files/regular_file.hpp"
#include "base/text/lines.hpp"
#include "base/text/path_text.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8_validator.hpp"
#include "worktree/git_run.hpp"

namespace quillpane::worktree {

namespace {

constexpr std::string_view kHeadsPrefix = "refs/heads/";

// The first `count` code points of a valid UTF-8 text, or none when it is shorter.
std::optional<std::string_view> first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count; ++n) {
    if (at >= text.size()) return std::nullopt;
    // Bytes of the form 10xxxxxx continue a code point, so the cut never splits a character: with
    // a count of 1, a two-byte "é" moves `at` to 2.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// The head "0123456789" gives "(0123456)"; one shorter than seven characters, or not yet read,
// gives "(detached)".
std::string detached_name(std::string_view head) {
  const auto short_head = first_chars(head, 7);
  return short_head ? "(" + std::string(*short_head) + ")" : "(detached)";
}

// A worktree's ".git" file holds one "gitdir:" line; anything larger is not one.
constexpr std::size_t kMaxGitFileBytes = 64 * 1024;

// The error_code overload keeps a failed lookup from throwing; it counts as absent.
bool entry_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const GitWorktreeInfo& info) {
  j = nlohmann::ordered_json{{"branchName", info.branch_name}, {"path", info.path},
                             {"head", info.head},              {"isBare", info.is_bare},
                             {"isDetached", info.is_detached}, {"isRebasing", info.is_rebasing}};
}

// Reads records of NUL-ended lines, each closed by an empty line. "worktree /r", "HEAD abc",
// "branch refs/heads/main" and an empty line give one entry with path /r, head abc and branch
// main. Lines of other kinds are skipped.
std::vector<GitWorktreeInfo> parse_worktree_porcelain(std::string_view output) {
  std::vector<GitWorktreeInfo> entries;
  GitWorktreeInfo current;
  auto close_current = [&] {
    // An entry without a path is dropped, so closing twice in a row adds nothing. The reset below
    // keeps one record's flags from reaching the next.
    if (!current.path.empty()) entries.push_back(std::move(current));
    current = GitWorktreeInfo{};
  };
  while (!output.empty()) {
    const auto end = output.find('\0');
    const auto line = output.substr(0, end);
    // A last line without its NUL is still read, and the emptied view then ends the loop.
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (line.empty()) {
      close_current();
      continue;
    }
    if (line.starts_with("worktree ")) {
      close_current();
      current.path = line.substr(9);
    } else if (line.starts_with("HEAD ")) {
      current.head = line.substr(5);
    } else if (line.starts_with("branch ")) {
      auto ref = line.substr(7);
      // A ref outside refs/heads/ keeps its full name.
      if (ref.starts_with(kHeadsPrefix)) ref.remove_prefix(kHeadsPrefix.size());
      current.branch_name = ref;
    } else if (line == "detached") {
      current.is_detached = true;
      // The name is built from the head read so far, so this depends on git printing the HEAD line
      // before "detached".
      current.branch_name = detached_name(current.head);
    } else if (line == "bare") {
      current.is_bare = true;
    }
  }
  close_current();
  return entries;
}

// " /feature/x/ " becomes "feature/x": slashes at the ends go, those inside stay. A name of just
// spaces or slashes gives none.
std::optional<std::string> clean_branch_name(std::string_view name) {
  auto cleaned = text::trim(name);
  while (!cleaned.empty() && cleaned.front() == '/') cleaned.remove_prefix(1);
  while (!cleaned.empty() && cleaned.back() == '/') cleaned.remove_suffix(1);
  if (cleaned.empty()) return std::nullopt;
  return std::string(cleaned);
}

Result<std::string> worktree_path_for(std::string_view root_path, std::string_view clean_branch) {
  const auto parent = text::parent_folder(root_path);
  if (!parent) return err("Cannot determine parent directory");
  std::string folder(clean_branch);
  // Slashes would create nested folders. For the root /work/app and the branch feature/x, the
  // result is /work/.worktrees/feature-x.
  for (char& c : folder) {
    if (c == '/') c = '-';
  }
  return text::join_path(text::join_path(*parent, ".worktrees"), folder);
}

// A linked worktree has a ".git" file that points to its own git folder, where git keeps the state
// of a rebase. If that file cannot be read or has another form, the answer is false.
bool is_worktree_rebasing(const std::string& worktree_path) {
  // The worktree's folder is anyone's: its ".git" may be a pipe or a device.
  const auto content = files::read_regular_file(worktree_path + "/.git", kMaxGitFileBytes);
  if (!content || !text::is_valid_utf8(*content)) return false;
  constexpr std::string_view kGitdir = "gitdir: ";
  if (!content->starts_with(kGitdir)) return false;
  // Trimming removes the newline that ends the line, which would otherwise become part of the
  // path.
  std::filesystem::path git_dir(std::string(text::trim(std::string_view(*content).substr(kGitdir.size()))));
  // Git may write the link relative to the worktree; resolve it there rather
  // than against our own working folder.
  if (git_dir.is_relative()) git_dir = std::filesystem::path(worktree_path) / git_dir;
  // Which of the two folders exists depends on the rebase backend; git removes it when the rebase
  // ends.
  return entry_exists(git_dir / "rebase-merge") || entry_exists(git_dir / "rebase-apply");
}

Result<std::vector<GitWorktreeInfo>> list_worktrees(const std::string& root_path) {
  // With -z git ends lines with NUL, so a path that contains a newline stays in one piece.
  auto output = TRY(run_git_checked({root_path, {"worktree", "list", "--porcelain", "-z"}}, "worktree list"));
  auto entries = parse_worktree_porcelain(output.out);
  for (auto& entry : entries) {
    // Git detaches HEAD during a rebase, so entries on a branch need no look at the disk.
    if (entry.is_detached) entry.is_rebasing = is_worktree_rebasing(entry.path);
  }
  // Git always reports the main worktree first; only linked ones are listed.
  if (!entries.empty()) entries.erase(entries.begin());
  return entries;
}

Result<GitWorktreeInfo> add_worktree(const std::string& root_path, const std::string& branch_name,
                                     const std::optional<std::string>& start_point) {
  const auto branch = clean_branch_name(branch_name);
  if (!branch) return err("Branch name cannot be empty");
  // The name follows -b, ahead of "--end-of-options", so that marker does not cover it and a
  // leading dash has to be refused here.
  TRY(check_git_value("Branch name", *branch));
  if (start_point)
    TRY(check_git_value("Start point", *start_point));
  auto path = TRY(worktree_path_for(root_path, *branch));

  // The C locale is needed because the error text is searched for English words below.
  GitRun create{root_path, {"worktree", "add", "-b", *branch, "--end-of-options", path}, Locale::C};
  if (start_point) create.args.push_back(*start_point);
  auto created = run_git(create);
  if (!created) return err("Failed to run git worktree add: " + created.error());
  if (!created->success) {
    // Other failures end here. The second run has no -b and leaves out the start point, since an
    // existing branch already has its own tip; if it fails too, its error is returned.
    if (created->err.find("already exists") == std::string::npos) {
      return err("git worktree add failed: " + created->err);
    }
    // The branch (or folder) exists: check the existing branch out instead.
    TRY(run_git_checked({root_path, {"worktree", "add", "--end-of-options", path, *branch}}, "worktree add"));
  }

  // Runs inside the new worktree, because HEAD there differs from the one in the root folder.
  auto head = run_git({path, {"rev-parse", "HEAD"}});
  if (!head) return err("Failed to get HEAD: " + head.error());
  return GitWorktreeInfo{*branch, path, std::string(text::trim(head->out)), false, false, false};
}

// With --force git removes the worktree even when it holds modified or untracked files, and those
// are lost. check_status can show them beforehand.
Status remove_worktree(const std::string& root_path, const std::string& worktree_path) {
  TRY(run_git_checked({root_path, {"worktree", "remove", "--force", "--end-of-options", worktree_path}},
                      "worktree remove"));
  return {};
}

// Gives one line for each changed or untracked path; an empty list means git reported nothing.
Result<std::vector<std::string>> check_status(const std::string& worktree_path) {
  auto output = TRY(run_git_checked({worktree_path, {"status", "--porcelain"}}, "status"));
  return text::non_empty_lines(output.out);
}

Result<std::vector<std::string>> list_branches(const std::string& root_path) {
  // The format prints bare names, without the marker that git puts before the current branch.
  auto output = TRY(run_git_checked({root_path, {"branch", "--format=%(refname:short)"}}, "branch"));
  return text::non_empty_lines(output.out);
}

// -D deletes the branch even when its commits are not merged. The name is used as given, without
// clean_branch_name.
Status delete_branch(const std::string& root_path, const std::string& branch_name) {
  TRY(check_git_value("Branch name", branch_name));
  TRY(run_git_checked({root_path, {"branch", "-D", "--end-of-options", branch_name}}, "branch -D"));
  return {};
}

Status rename_branch(const std::string& worktree_path, const std::string& new_branch_name) {
  const auto branch = clean_branch_name(new_branch_name);
  if (!branch) return err("Branch name cannot be empty");
  TRY(check_git_value("Branch name", *branch));
  // With a single name, git renames the branch checked out in this worktree. The worktree's folder
  // keeps its old name.
  TRY(run_git_checked({worktree_path, {"branch", "-m", "--end-of-options", *branch}}, "branch -m"));
  return {};
}

// On a detached HEAD git answers with the word "HEAD", which is returned as if it were a branch
// name.
Result<std::string> get_current_branch(const std::string& path) {
  auto output = TRY(run_git_checked({path, {"rev-parse", "--abbrev-ref", "HEAD"}}, "rev-parse"));
  return std::string(text::trim(output.out));
}

}  // namespace quillpane::worktree
