/*
 * Settles what a new terminal starts with: a shell name is chosen, then resolved to an existing
 * path, and that path goes into the child's environment as SHELL. The starting folder is worked
 * out separately. Choosing does no checking, so an empty or wrong name surfaces as an error only
 * on resolving. The environment and account data are read afresh on each call and nothing is
 * cached.
 */
#include "pty/shell_resolution.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/process/process.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8_validator.hpp"
#include "pty/which.hpp"

extern char** environ;

namespace quillpane::pty {
namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> account_home() {
  // sysconf gives -1 when there is no fixed limit; the buffer then falls back to 16384 bytes.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd pw;
  passwd* found = nullptr;
  // A user without an account entry is reported as success with `found` null, so both need
  // checking. The strings in `pw` point into `buf`, hence the copy before returning.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  return std::string(found->pw_dir);
}

}  // namespace

std::string choose_shell(const std::optional<std::string>& requested, const std::optional<std::string>& env) {
  if (requested && !requested->empty()) return *requested;
  if (env) return *env;
  return "/bin/bash";
}

std::optional<std::string> env_shell() {
  const char* value = std::getenv("SHELL");
  if (!value || !text::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

Result<std::string> resolve_shell(const std::string& chosen) {
  if (!chosen.empty() && chosen.front() == '/') {
    if (!exists(chosen)) return err("Shell does not exist: " + chosen);
    return chosen;
  }
  // An empty name also ends up here, as it has no leading "/".
  auto out = run_which(chosen);
  if (!out) return err("Could not find shell: " + chosen);
  // The first line; trimming also drops a "\r" in front of its "\n".
  std::string_view line(*out);
  line = line.substr(0, line.find('\n'));
  std::string path(text::trim(line));
  if (path.empty() || !exists(path)) return err("Could not find shell: " + chosen);
  return path;
}

bool is_own_shell_variable(std::string_view name) {
  return name.starts_with("QUILLPANE_") || name == "WEBKIT_INSPECTOR_SERVER" || process::is_own_variable(name);
}

std::vector<std::string> shell_environment(const std::string& shell_path) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    // Whole names are compared, so "TERMINFO" stays. Dropping the three inherited values here
    // keeps the ones appended below from becoming duplicates.
    if (name == "TERM" || name == "COLORTERM" || name == "SHELL" || is_own_shell_variable(name)) continue;
    env.emplace_back(entry);
  }
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("COLORTERM=truecolor");
  env.push_back("SHELL=" + shell_path);
  return env;
}

std::string start_directory(const std::string& cwd) {
  struct stat st;
  // stat follows links, so a link to a folder is accepted and returned as it was given.
  if (!cwd.empty() && ::stat(cwd.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return cwd;
  const char* home = std::getenv("HOME");
  if (home && text::is_valid_utf8(home)) return home;
  if (auto home_dir = account_home()) return *home_dir;
  return "/";
}

}  // namespace quillpane::pty
