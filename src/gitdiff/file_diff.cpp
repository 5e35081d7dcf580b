#include "gitdiff/file_diff.hpp"

#include <sys/stat.h>

#include "gitdiff/language.hpp"
#include "gitdiff/text_file.hpp"
#include "lib/text/lines.hpp"
#include "lib/text/path_text.hpp"
#include "lib/text/utf8.hpp"

namespace quillpane::gitdiff {

void to_json(nlohmann::ordered_json& j, const GitFileDiff& diff) {
  j = nlohmann::ordered_json{{"path", diff.path},
                             {"old_content", diff.old_content},
                             {"new_content", diff.new_content},
                             {"diff_text", diff.diff_text},
                             {"status", diff.status},
                             {"language", diff.language}};
}

std::string new_file_diff(const std::string& file_path, const std::string& content) {
  const auto lines = text::lines(content);
  std::string diff = "diff --git a/" + file_path + " b/" + file_path + "\n";
  diff += "new file mode 100644\n";
  diff += "--- /dev/null\n";
  diff += "+++ b/" + file_path + "\n";
  diff += "@@ -0,0 +1," + std::to_string(lines.size()) + " @@\n";
  diff.reserve(diff.size() + content.size() + 2 * lines.size());
  for (const auto line : lines) {
    diff += '+';
    diff += line;
    diff += '\n';
  }
  return diff;
}

DiffRepository::DiffRepository(const std::string& root_path, std::string search_path)
    : git_(std::move(search_path)) {
  // The caller's paths are relative to the top of the work tree: run git and
  // read files there, so a project in a sub-folder agrees with git.
  folder_ = git_.top_level(root_path).value_or(root_path);
}

GitFileDiff DiffRepository::file_diff(const std::string& file_path) const {
  GitFileDiff diff;
  diff.path = file_path;
  diff.language = infer_language(file_path);
  const std::string full_path = text::join_path(folder_, file_path);

  // Literal pathspecs: a name with "*", "[" or a leading ":" names that one
  // file. No colours or external diff tools from the user's configuration.
  const auto text_of = [](std::optional<std::string> out) {
    return out ? text::to_valid_utf8(*out) : std::string();
  };
  const std::string unstaged = text_of(git_.run(
      folder_, {"--literal-pathspecs", "diff", "--no-color", "--no-ext-diff", "--", file_path}));
  const std::string staged = text_of(git_.run(
      folder_,
      {"--literal-pathspecs", "diff", "--no-color", "--no-ext-diff", "--cached", "--", file_path}));
  diff.diff_text = !unstaged.empty() ? unstaged : staged;
  diff.old_content = text_of(git_.run(folder_, {"show", "HEAD:" + file_path}));
  diff.new_content = read_text_file(full_path).value_or("");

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
  if (!has_old && has_new && diff.diff_text.empty())
    diff.diff_text = new_file_diff(file_path, diff.new_content);
  return diff;
}

GitFileDiff compute_file_diff(const std::string& root_path, const std::string& file_path,
                              const std::string& search_path) {
  return DiffRepository(root_path, search_path).file_diff(file_path);
}

std::vector<GitFileDiff> compute_file_diffs(const std::string& root_path,
                                            const std::vector<std::string>& file_paths,
                                            const std::string& search_path) {
  const DiffRepository repository(root_path, search_path);
  std::vector<GitFileDiff> diffs;
  diffs.reserve(file_paths.size());
  for (const auto& path : file_paths) diffs.push_back(repository.file_diff(path));
  return diffs;
}

}  // namespace quillpane::gitdiff
