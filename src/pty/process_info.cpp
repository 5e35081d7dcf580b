/*
 * Answers questions about processes by reading /proc afresh on each call, with no state kept
 * between calls. The foreground lookup lists a shell's children, picks the newest by start time
 * and hands it to process_name, which completes a name the kernel cut or replaces an interpreter's
 * name with its script's. A process can exit between two of these reads, so a failed read leads to
 * no value, a skipped entry or a fallback, not to an error.
 */
#include "pty/process_info.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>

#include "base/text/utf8.hpp"
#include "base/text/utf8_validator.hpp"
#include "base/unique_fd.hpp"

namespace quillpane::pty {
namespace {

// The kernel keeps 16 bytes for comm, the last one a terminating zero.
constexpr std::size_t kCommMax = 15;

// None means the file could not be opened or read; an empty file gives an empty string, so callers
// must handle both.
std::optional<std::string> read_small_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    out.append(buf, static_cast<std::size_t>(n));
    // procfs hands a small file over in one read: a short read is the end.
    if (static_cast<std::size_t>(n) < sizeof buf) break;
  }
  return out;
}

std::string proc_path(pid_t pid, const char* leaf) { return "/proc/" + std::to_string(pid) + "/" + leaf; }

void append_pids(std::string_view text, std::vector<pid_t>& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    pid_t value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    // Also the normal way out: after the last number and its trailing space, p equals end and
    // from_chars reports an invalid argument.
    if (ec != std::errc()) break;
    out.push_back(value);
    p = next;
  }
}

std::string base_name(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A numeric field of /proc/<pid>/stat, counted from 1 (pid) as in proc(5). The
// name field may hold spaces and parentheses: the fields resume after the last
// ')', starting with field 3 (state).
std::optional<unsigned long long> stat_field(std::string_view stat, int wanted) {
  auto close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  // Field 2 is the name just skipped, so the first word found counts as 3. For "7 (a b) S 1 9" and
  // wanted 5, the words S, 1 and 9 count as 3, 4 and 5, and the result is 9. A wanted below 3
  // never matches and ends in none.
  int field = 2;
  std::size_t i = 0;
  for (;;) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i >= rest.size()) return std::nullopt;
    if (++field == wanted) break;
    while (i < rest.size() && rest[i] != ' ') ++i;
  }
  unsigned long long value = 0;
  auto [p, ec] = std::from_chars(rest.data() + i, rest.data() + rest.size(), value);
  // The target is unsigned, so a field holding a letter or a negative number gives none.
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// The state letter of /proc/<pid>/stat (field 3); 0 when unreadable.
char stat_state(std::string_view stat) {
  auto close = stat.rfind(')');
  // The state letter stands two places after the parenthesis, past one space; the bound keeps that
  // index inside the text.
  if (close == std::string_view::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

// Interpreters that a script's "#!/usr/bin/env …" line starts: their comm
// hides the program the user started.
bool is_interpreter(std::string_view comm) {
  for (std::string_view family : {"python", "node", "nodejs", "perl", "ruby"})
    if (comm.starts_with(family)) {
      // What follows the family name must be empty or a version: "python3.11" leaves "3.11" and
      // matches, "pythonista" leaves "ista" and does not. "nodejs" fails under "node" because of
      // "js", then matches its own entry.
      std::string_view version = comm.substr(family.size());
      if (version.find_first_not_of("0123456789.") == std::string_view::npos) return true;
    }
  return false;
}

}  // namespace

std::optional<std::string> interpreted_script_name(std::string_view comm, std::string_view cmdline) {
  if (!is_interpreter(comm)) return std::nullopt;
  // start is the NUL that ends the previous argument, at first argv[0]. With "python3", "-u",
  // "./codex", start is 7 and the next NUL is at 10, which gives "-u"; that is skipped, and the
  // next turn gives "./codex" and so "codex".
  std::size_t start = cmdline.find('\0');
  while (start != std::string_view::npos && start + 1 < cmdline.size()) {
    std::size_t end = cmdline.find('\0', start + 1);
    // Without a closing NUL the argument runs to the end of the text, and start becomes npos,
    // which ends the loop.
    std::string_view arg = cmdline.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    start = end;
    if (arg == "-" || arg == "-c" || arg == "-m" || arg == "-e" || arg == "-E" || arg == "--eval" || arg == "-p")
      return std::nullopt;
    if (arg.empty() || arg.starts_with('-')) continue;
    std::string name = base_name(arg);
    if (name.empty()) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

std::vector<pid_t> child_pids(pid_t pid) {
  std::vector<pid_t> out;
  const std::string tasks = proc_path(pid, "task");
  // The task folder's link count is 2 + the number of threads: a shell
  // usually has one, whose children file is all there is to read.
  struct stat st;
  if (::stat(tasks.c_str(), &st) != 0) return out;
  if (auto text = read_small_file(tasks + "/" + std::to_string(pid) + "/children")) append_pids(*text, out);
  if (st.st_nlink <= 3) return out;
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return out;
  std::vector<pid_t> others;
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    pid_t tid = 0;
    auto [next, ec] = std::from_chars(name, name + std::char_traits<char>::length(name), tid);
    // The whole name must be a number, which drops "." and "..". The main thread is left out
    // because its children were added above; reading it again would list them twice.
    if (ec == std::errc() && *next == '\0' && tid != pid) others.push_back(tid);
  }
  ::closedir(dir);
  for (pid_t tid : others)
    if (auto text = read_small_file(tasks + "/" + std::to_string(tid) + "/children")) append_pids(*text, out);
  return out;
}

std::optional<unsigned long long> process_start_time(pid_t pid) {
  auto stat = read_small_file(proc_path(pid, "stat"));
  if (!stat) return std::nullopt;
  return stat_field(*stat, 22);
}

std::vector<pid_t> session_process_groups(pid_t session) {
  std::vector<pid_t> groups;
  DIR* dir = ::opendir("/proc");
  if (!dir) return groups;
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    pid_t pid = 0;
    auto [next, ec] = std::from_chars(name, name + std::char_traits<char>::length(name), pid);
    // /proc also holds entries that are not processes; only wholly numeric names are pids.
    if (ec != std::errc() || *next != '\0') continue;
    auto stat = read_small_file(proc_path(pid, "stat"));
    // The process may have exited since readdir named it; it is then passed over like a zombie.
    if (!stat || stat_state(*stat) == 'Z') continue;
    auto sid = stat_field(*stat, 6);
    auto pgrp = stat_field(*stat, 5);
    if (!sid || !pgrp || static_cast<pid_t>(*sid) != session) continue;
    // Many processes can share a group, so it is added only the first time it is seen.
    if (std::find(groups.begin(), groups.end(), static_cast<pid_t>(*pgrp)) == groups.end())
      groups.push_back(static_cast<pid_t>(*pgrp));
  }
  ::closedir(dir);
  return groups;
}

std::optional<std::string> process_name(pid_t pid) {
  auto comm = read_small_file(proc_path(pid, "comm"));
  if (!comm) return std::nullopt;
  // The newline must go before the length is compared with kCommMax, or a full 15-byte name would
  // count as 16.
  if (!comm->empty() && comm->back() == '\n') comm->pop_back();
  std::string name = *comm;
  if (is_interpreter(name)) {
    // If the command line is unreadable or names no script, the interpreter's own name stays as
    // the result.
    if (auto cmdline = read_small_file(proc_path(pid, "cmdline")))
      if (auto script = interpreted_script_name(name, *cmdline)) return text::to_valid_utf8(*script);
  } else if (name.size() == kCommMax) {
    // Possibly cut: prefer the executable's file name, then argv[0]'s, when it
    // continues the cut name.
    char target[PATH_MAX];
    ssize_t n = ::readlink(proc_path(pid, "exe").c_str(), target, sizeof target);
    // readlink writes no terminating zero, so the length comes from n. On failure exe stays empty
    // and can never pass the length test below.
    std::string exe = n > 0 ? base_name(std::string_view(target, static_cast<std::size_t>(n))) : "";
    std::string argv0;
    if (auto cmdline = read_small_file(proc_path(pid, "cmdline")))
      argv0 = base_name(std::string_view(cmdline->c_str()));
    // A candidate must be longer than the cut name and start with it: "a-very-long-pro" accepts
    // "a-very-long-program-name". A program that renamed itself to some other 15-byte name keeps
    // that name.
    for (const std::string* candidate : {&exe, &argv0})
      if (candidate->size() > name.size() && candidate->compare(0, name.size(), name) == 0) {
        name = *candidate;
        break;
      }
  }
  if (name.empty()) return std::nullopt;
  return text::to_valid_utf8(name);
}

std::optional<std::string> get_foreground_process_for_pid(uint32_t pid) {
  const auto shell = static_cast<pid_t>(pid);
  auto children = child_pids(shell);
  if (children.empty()) return std::nullopt;
  // Stands as the answer when there is one child, or when no child's start time can be read.
  pid_t chosen = children.back();
  if (children.size() > 1) {
    // Several children (a pipeline, background jobs): the one started last.
    unsigned long long latest = 0;
    for (pid_t child : children) {
      auto started = process_start_time(child);
      // Start times are in clock ticks, so two children can share one; with >= the later in the
      // list wins.
      if (started && *started >= latest) {
        latest = *started;
        chosen = child;
      }
    }
  }
  return process_name(chosen);
}

std::optional<std::string> process_cwd(pid_t pid) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(proc_path(pid, "cwd").c_str(), target, sizeof target);
  if (n <= 0) return std::nullopt;
  std::string path(target, static_cast<std::size_t>(n));
  // Refused rather than repaired: replacement characters would make the path name a different
  // folder.
  if (!text::is_valid_utf8(path)) return std::nullopt;
  return path;
}

}  // namespace quillpane::pty
