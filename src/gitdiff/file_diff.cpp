/*
 * Builds the before-and-after record of one file from three git runs and one read of the work
 * tree. A DiffRepository first settles the top folder and its link-free form; file_diff then
 * checks that the path stays inside that folder before git or the disk is asked for anything.
 * Oversized text ends the call with an error, while other git or read failures just leave a text
 * empty. The status is worked out from which texts are empty, and a diff is made up when git has
 * none for a new file. The free functions wrap this class, and the list form reuses one instance.
 */
#include "gitdiff/file_diff.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "gitdiff/language.hpp"
#include "gitdiff/text_file.hpp"
#include "base/files/regular_file.hpp"
#include "base/text/lines.hpp"
#include "base/text/path_text.hpp"
#include "base/text/utf8.hpp"

namespace quillpane::gitdiff {

// The order of these pairs is the key order of the output, since ordered_json doesn't sort.
void to_json(nlohmann::ordered_json& j, const GitFileDiff& diff) {
  j = nlohmann::ordered_json{{"path", diff.path},
                             {"old_content", diff.old_content},
                             {"new_content", diff.new_content},
                             {"diff_text", diff.diff_text},
                             {"status", diff.status},
                             {"language", diff.language}};
}

// Line endings are not copied from the content: "# T\none\r\ntwo" splits into three lines, gives
// the hunk header "@@ -0,0 +1,3 @@", and each line ends in a plain newline.
std::string new_file_diff(const std::string& file_path, const std::string& content) {
  const auto lines = text::lines(content);
  std::string diff = "diff --git a/" + file_path + " b/" + file_path + "\n";
  diff += "new file mode 100644\n";
  diff += "--- /dev/null\n";
  diff += "+++ b/" + file_path + "\n";
  diff += "@@ -0,0 +1," + std::to_string(lines.size()) + " @@\n";
  // Each line grows by two bytes, the plus sign and the newline.
  diff.reserve(diff.size() + content.size() + 2 * lines.size());
  for (const auto line : lines) {
    diff += '+';
    diff += line;
    diff += '\n';
  }
  return diff;
}

namespace {

// Whole MiB only: 4194304 bytes reads as "4 MiB", and a remainder would be dropped.
std::string limit_text(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

// The real path of `path`, resolving every link of the part that exists.
std::string resolved(const std::filesystem::path& path) {
  // The weak form accepts a missing tail, so a deleted file's path can still be checked. A failure
  // gives an empty string, which check_inside refuses.
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::string() : real.lexically_normal().string();
}

}  // namespace

DiffRepository::DiffRepository(const std::string& root_path, std::string search_path)
    : git_(std::move(search_path)) {
  // The caller's paths are relative to the top of the work tree: run git and
  // read files there, so a project in a sub-folder agrees with git.
  folder_ = git_.top_level(root_path).value_or(root_path);
  // Has to follow the line that sets folder_, because it resolves that value.
  real_folder_ = resolved(folder_);
}

// A NUL is refused because system calls stop reading a path there and would open another file than
// the one checked. The test for an empty real_folder_ also guards the back() call below.
Status DiffRepository::check_inside(const std::string& file_path) const {
  const auto refused = [&] { return err("Path is outside the repository: " + file_path); };
  if (file_path.empty() || file_path.find('\0') != std::string::npos || real_folder_.empty()) return refused();
  // Joining with an absolute path drops folder_, so such a path is judged by where it really
  // points.
  const std::string real = resolved(std::filesystem::path(folder_) / file_path);
  std::string prefix = real_folder_;
  // The closing slash keeps a neighbour out: "/w/repo2/x" starts with "/w/repo" but not with
  // "/w/repo/".
  if (prefix.back() != '/') prefix += '/';
  // The length test refuses the top folder itself, which "." and "sub/.." resolve to.
  if (real.size() <= prefix.size() || !real.starts_with(prefix)) return refused();
  return {};
}

Result<GitFileDiff> DiffRepository::file_diff(const std::string& file_path) const {
  TRY(check_inside(file_path));
  GitFileDiff diff;
  diff.path = file_path;
  diff.language = infer_language(file_path);
  const std::string full_path = text::join_path(folder_, file_path);

  // Git's answer as text: empty when git failed, refused when it was too long.
  std::optional<std::string> too_large;
  // An oversized answer is only noted here, so the error is returned once, after all three git
  // runs. Making the text valid UTF-8 matters for the JSON record, as nlohmann's dump throws on
  // bad bytes by default.
  const auto text_of = [&](Result<std::string> out, std::size_t limit) {
    if (out) return text::to_valid_utf8(*out);
    if (out.error() == kGitOutputTooLarge)
      too_large = "Diff is too large: " + file_path + " (more than " + limit_text(limit) + ")";
    return std::string();
  };
  // Literal pathspecs: a name with "*", "[" or a leading ":" names that one
  // file. No colours or external diff tools from the user's configuration.
  const std::string unstaged =
      text_of(git_.run(folder_, {"--literal-pathspecs", "diff", "--no-color", "--no-ext-diff", "--", file_path},
                       kMaxDiffTextBytes),
              kMaxDiffTextBytes);
  const std::string staged = text_of(
      git_.run(folder_, {"--literal-pathspecs", "diff", "--no-color", "--no-ext-diff", "--cached", "--", file_path},
               kMaxDiffTextBytes),
      kMaxDiffTextBytes);
  // The staged diff is shown only when the work tree adds nothing on top of the index.
  diff.diff_text = !unstaged.empty() ? unstaged : staged;
  // Fails for a file that the last commit lacks; the empty text then marks it as having no old
  // version.
  diff.old_content = text_of(git_.run(folder_, {"show", "HEAD:" + file_path}, kMaxDiffFileBytes), kMaxDiffFileBytes);
  if (too_large) return err(*too_large);
  auto new_content = read_text_file(full_path, kMaxDiffFileBytes);
  if (!new_content && files::is_too_large(new_content.error())) return err(new_content.error());
  if (new_content) diff.new_content = std::move(new_content).value();

  // An empty new text can mean a deleted or an emptied file, so only that case asks the disk which
  // one it is. With both texts empty the status is "modified".
  const bool has_old = !diff.old_content.empty();
  const bool has_new = !diff.new_content.empty();
  if (has_old && !has_new) {
    struct stat st {};
    const bool present = full_path.find('\0') == std::string::npos && ::stat(full_path.c_str(), &st) == 0;
    diff.status = present ? "modified" : "deleted";
  } else if (!has_old && has_new) {
    diff.status = "added";
  } else {
    diff.status = "modified";
  }
  // A staged new file has no old text either, but it keeps git's own diff because diff_text is
  // already filled.
  if (!has_old && has_new && diff.diff_text.empty())
    diff.diff_text = new_file_diff(file_path, diff.new_content);
  return diff;
}

Result<GitFileDiff> compute_file_diff(const std::string& root_path, const std::string& file_path,
                                      const std::string& search_path) {
  return DiffRepository(root_path, search_path).file_diff(file_path);
}

Result<std::vector<GitFileDiff>> compute_file_diffs(const std::string& root_path,
                                                    const std::vector<std::string>& file_paths,
                                                    const std::string& search_path) {
  const DiffRepository repository(root_path, search_path);
  std::vector<GitFileDiff> diffs;
  diffs.reserve(file_paths.size());
  for (const auto& path : file_paths) {
    auto diff = TRY(repository.file_diff(path));
    diffs.push_back(std::move(diff));
  }
  return diffs;
}

}  // namespace quillpane::gitdiff
