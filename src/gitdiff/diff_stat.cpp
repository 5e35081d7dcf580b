#include "gitdiff/diff_stat.hpp"

#include <limits>
#include <optional>
#include <unordered_map>

#include "gitdiff/diff_git.hpp"
#include "gitdiff/text_file.hpp"
#include "base/text/path_text.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"

namespace quillpane::gitdiff {

void to_json(nlohmann::ordered_json& j, const GitFileStat& stat) {
  j = nlohmann::ordered_json{{"path", stat.path},
                             {"insertions", stat.insertions},
                             {"deletions", stat.deletions},
                             {"status", stat.status}};
}

void to_json(nlohmann::ordered_json& j, const GitDiffStat& stat) {
  j = nlohmann::ordered_json{{"is_git_repo", stat.is_git_repo},
                             {"branch", stat.branch},
                             {"files_changed", stat.files_changed},
                             {"insertions", stat.insertions},
                             {"deletions", stat.deletions},
                             {"files", stat.files}};
}

int64_t parse_count(std::string_view field) {
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return 0;
  // Accumulated as a negative number so that the smallest value fits too.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (const char c : field) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    if (value < (kMin + digit) / 10) return 0;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kMin) return 0;
  return -value;
}

std::string status_text(std::string_view code) {
  code = text::trim(code);
  if (code == "??") return "untracked";
  if (code.find('A') != std::string_view::npos) return "added";
  if (code.find('D') != std::string_view::npos) return "deleted";
  if (code.find('R') != std::string_view::npos) return "renamed";
  return "modified";
}

namespace {

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Splits NUL-terminated records (git's -z forms, which never quote names).
class Records {
 public:
  explicit Records(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next() {
    if (pos_ >= text_.size()) return std::nullopt;
    auto end = text_.find('\0', pos_);
    if (end == std::string_view::npos) end = text_.size();
    const auto record = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return record;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

struct NumstatLine {
  std::string_view added;
  std::string_view deleted;
  std::string_view path;  // the new name of a rename or copy
};

// `git diff --numstat -z`: "added TAB deleted TAB path NUL", or for a rename
// "added TAB deleted TAB NUL old NUL new NUL". The path may hold tabs.
template <typename F>
void for_each_numstat(std::string_view output, F&& f) {
  Records records(output);
  while (auto record = records.next()) {
    const auto tab1 = record->find('\t');
    if (tab1 == std::string_view::npos) continue;
    const auto tab2 = record->find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) continue;
    NumstatLine line{record->substr(0, tab1), record->substr(tab1 + 1, tab2 - tab1 - 1),
                     record->substr(tab2 + 1)};
    if (line.path.empty()) {
      const auto from = records.next();
      const auto to = records.next();
      if (!from || !to) break;
      line.path = *to;
    }
    f(line);
  }
}

bool is_rename_or_copy(char c) { return c == 'R' || c == 'C'; }

// Entries in the order first met, with the index of each raw path's first entry.
class Builder {
 public:
  GitFileStat* find(std::string_view raw_path) {
    auto it = index_.find(std::string(raw_path));
    return it == index_.end() ? nullptr : &files_[it->second];
  }
  void append(std::string_view raw_path, int64_t insertions, int64_t deletions, std::string status) {
    index_.emplace(std::string(raw_path), files_.size());
    files_.push_back(GitFileStat{text::to_valid_utf8(raw_path), insertions, deletions, std::move(status)});
  }
  void append_numstat(const NumstatLine& line) {
    if (line.added == "-" && line.deleted == "-") return append(line.path, 0, 0, "binary");
    append(line.path, parse_count(line.added), parse_count(line.deleted), "modified");
  }
  std::vector<GitFileStat> take() { return std::move(files_); }

 private:
  std::vector<GitFileStat> files_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace

GitDiffStat compute_diff_stat(const std::string& root_path, const std::string& search_path) {
  GitDiffStat stat;
  const DiffGit git(search_path);
  // Paths in git's output are relative to the top of the work tree, so every
  // run and every file read happens there, also for a project in a sub-folder.
  const auto top = git.top_level(root_path);
  if (!top) return stat;
  stat.is_git_repo = true;

  if (auto out = git.run(*top, {"rev-parse", "--abbrev-ref", "HEAD"}))
    stat.branch = std::string(text::trim(text::to_valid_utf8(*out)));

  Builder files;
  if (auto out = git.run(*top, {"diff", "--numstat", "-z"}))
    for_each_numstat(*out, [&](const NumstatLine& line) { files.append_numstat(line); });

  if (auto out = git.run(*top, {"diff", "--numstat", "-z", "--cached"})) {
    for_each_numstat(*out, [&](const NumstatLine& line) {
      GitFileStat* listed = files.find(line.path);
      if (!listed) return files.append_numstat(line);
      if (line.added == "-") return;
      listed->insertions = saturating_add(listed->insertions, parse_count(line.added));
      listed->deletions = saturating_add(listed->deletions, parse_count(line.deleted));
    });
  }

  // `git status --porcelain -z`: "XY path NUL", followed by "old NUL" for a
  // rename or copy; the path is the new name.
  if (auto out = git.run(*top, {"status", "--porcelain", "-z"})) {
    Records records(*out);
    while (auto record = records.next()) {
      if (record->size() >= 2 && (is_rename_or_copy((*record)[0]) || is_rename_or_copy((*record)[1])))
        records.next();
      if (record->size() < 4) continue;
      const auto path = record->substr(3);
      std::string status = status_text(record->substr(0, 2));
      if (GitFileStat* listed = files.find(path)) {
        listed->status = std::move(status);
      } else if (status == "untracked") {
        const auto lines = count_text_lines(text::join_path(*top, path));
        files.append(path, lines.value_or(0), 0, std::move(status));
      } else {
        files.append(path, 0, 0, std::move(status));
      }
    }
  }

  stat.files = files.take();
  stat.files_changed = stat.files.size();
  for (const auto& file : stat.files) {
    stat.insertions = saturating_add(stat.insertions, file.insertions);
    stat.deletions = saturating_add(stat.deletions, file.deletions);
  }
  return stat;
}

}  // namespace quillpane::gitdiff
