/*
 * Collects what can be run in a project folder, choosing a collector by project type. The node and
 * deno collectors read script names out of a JSON manifest; the others only test whether known
 * files exist. All of them go through one small folder helper, and failures end as empty fields
 * instead of exceptions. Deno manifests pass through the comment stripper before they are parsed.
 */
#include "scanner/project_hints.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/files/regular_file.hpp"
#include "base/text/lines.hpp"
#include "base/text/path_text.hpp"
#include "base/text/utf8_validator.hpp"

namespace quillpane::scanner {

void to_json(nlohmann::ordered_json& j, const ProjectHints& hints) {
  j = nlohmann::ordered_json{
      {"scripts", hints.scripts},
      {"packageManager", hints.package_manager ? nlohmann::ordered_json(*hints.package_manager) : nullptr},
      {"markerFile", hints.marker_file ? nlohmann::ordered_json(*hints.marker_file) : nullptr},
  };
}

// Works line by line and puts '\n' between lines only, so a final newline is not kept. A line that
// is nothing but a comment becomes an empty line, which keeps the line count before it.
std::string strip_deno_line_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool first = true;
  for (auto line : text::lines(text)) {
    if (!first) out += '\n';
    first = false;
    const auto comment = line.find("//");
    if (comment != std::string_view::npos &&
        std::count(line.begin(), line.begin() + comment, '"') % 2 == 0)
      line = line.substr(0, comment);
    out += line;
  }
  return out;
}

namespace {

// Manifests are small; a larger one is not read.
constexpr std::size_t kMaxHintFileBytes = 8 * 1024 * 1024;

// Keeps only the path, no open folder or cached result, so each question goes to the file system
// again.
class Folder {
 public:
  explicit Folder(std::string path) : path_(std::move(path)) {}

  // Present after following links, file or folder alike.
  bool has(std::string_view name) const {
    // The NUL test matters because stat would stop at it and check a shorter path.
    const auto full = text::join_path(path_, name);
    struct stat st {};
    return full.find('\0') == std::string::npos && ::stat(full.c_str(), &st) == 0;
  }

  // The file's text when it is a regular file within the limit and UTF-8.
  std::optional<std::string> read(std::string_view name) const {
    auto text = files::read_regular_file(text::join_path(path_, name), kMaxHintFileBytes);
    if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
    return std::move(text).value();
  }

 private:
  std::string path_;
};

// The member names of the object under `key`, in byte order; none when the
// text is not JSON or has no such object.
std::vector<std::string> object_keys(const std::optional<std::string>& json_text, const char* key) {
  if (!json_text) return {};
  // With false as the last argument a syntax error gives a discarded value instead of an
  // exception. Comments count as syntax errors here, which is why deno text is stripped first.
  const auto document = nlohmann::json::parse(*json_text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return {};
  const auto member = document.find(key);
  // A "scripts" or "tasks" member that is an array, string or null is treated like a missing one.
  if (member == document.end() || !member->is_object()) return {};
  std::vector<std::string> names;
  for (const auto& [name, value] : member->items()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

ProjectHints node_hints(const Folder& folder) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLockFiles = {{
      {"pnpm-lock.yaml", "pnpm"},
      {"yarn.lock", "yarn"},
      {"bun.lockb", "bun"},
      {"bun.lock", "bun"},
      {"package-lock.json", "npm"},
  }};
  ProjectHints hints;
  for (const auto& [lock_file, manager] : kLockFiles) {
    if (folder.has(lock_file)) {
      hints.package_manager = std::string(manager);
      break;
    }
  }
  hints.scripts = object_keys(folder.read("package.json"), "scripts");
  // Set without a check, so even a missing folder read as "node" names package.json.
  hints.marker_file = "package.json";
  return hints;
}

ProjectHints deno_hints(const Folder& folder) {
  ProjectHints hints;
  // The choice rests on presence alone. When deno.json exists but cannot be read or parsed,
  // deno.jsonc is not tried and the scripts stay empty.
  if (folder.has("deno.json")) hints.marker_file = "deno.json";
  else if (folder.has("deno.jsonc")) hints.marker_file = "deno.jsonc";
  else return hints;
  auto text = folder.read(*hints.marker_file);
  if (text) text = strip_deno_line_comments(*text);
  // Block comments and trailing commas survive the stripping and make the parse fail, which leaves
  // the scripts empty.
  hints.scripts = object_keys(text, "tasks");
  return hints;
}

ProjectHints java_hints(const Folder& folder) {
  ProjectHints hints;
  const bool kotlin_gradle = folder.has("build.gradle.kts");
  if (kotlin_gradle || folder.has("build.gradle")) {
    // With both Gradle files present, the .kts one is named.
    hints.marker_file = kotlin_gradle ? "build.gradle.kts" : "build.gradle";
    if (folder.has("gradlew")) hints.scripts.push_back("gradlew");
  } else if (folder.has("pom.xml")) {
    hints.marker_file = "pom.xml";
    // A wrapper counts only beside its own build file: pom.xml with gradlew but no mvnw gives no
    // scripts.
    if (folder.has("mvnw")) hints.scripts.push_back("mvnw");
  }
  return hints;
}

// The given entry files that exist, in the given order.
ProjectHints entry_files(const Folder& folder, std::initializer_list<const char*> names) {
  // Only the scripts are filled; these project types report neither a package manager nor a marker
  // file.
  ProjectHints hints;
  for (const char* name : names)
    if (folder.has(name)) hints.scripts.emplace_back(name);
  return hints;
}

}  // namespace

// Types without a branch, such as "rust" or "generic", get empty hints without any file being
// looked at.
ProjectHints collect_hints(const std::string& folder_path, std::string_view project_type) {
  const Folder folder(folder_path);
  if (project_type == "node") return node_hints(folder);
  if (project_type == "deno") return deno_hints(folder);
  if (project_type == "java") return java_hints(folder);
  if (project_type == "php") return entry_files(folder, {"artisan", "bin/console"});
  if (project_type == "ruby") return entry_files(folder, {"bin/rails", "Procfile"});
  if (project_type == "python") return entry_files(folder, {"manage.py", "main.py"});
  return {};
}

}  // namespace quillpane::scanner
