/*
 * Answers page calls that scan folders, create directories, start editors and file managers, write
 * the clipboard and the log, and compute git diffs. A handler reads its arguments, makes its quick
 * checks, and then either answers at once or hands copies of the arguments to run_blocking. Two
 * kinds of failure come back from there: the task itself may fail, or the work inside it may.
 * Handlers that unwrap the result by hand report the first and then pass the second on. The table
 * at the end pairs each handler with the mode it runs in.
 */
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_task.hpp"
#include "commands/command_lists.hpp"
#include "commands/directory_creation.hpp"
#include "commands/editors.hpp"
#include "base/expanded_path.hpp"
#include "commands/file_manager.hpp"
#include "commands/file_openers.hpp"
#include "gitdiff/diff_stat.hpp"
#include "gitdiff/file_diff.hpp"
#include "base/home_dir.hpp"
#include "base/logging.hpp"
#include "scanner/folder_scan.hpp"
#include "scanner/path_info.hpp"
#include "scanner/project_hints.hpp"

namespace quillpane::commands {

namespace {

using dispatcher::reply;
using dispatcher::reply_error;

// Marks a failure of the background task itself, as opposed to an error from the work it ran.
constexpr const char* kTaskJoinError = "Task join error: ";
// Used when the page sends no maxDepth; an explicit 0 is kept as 0.
constexpr uint32_t kDefaultScanDepth = 4;

// Follows links; a path holding a NUL names nothing.
std::optional<struct stat> stat_path(const std::string& path) {
  struct stat st {};
  // The NUL test must come first: c_str() ends at the first NUL, so a path made of "/tmp", a NUL
  // and "x" would be examined as "/tmp" and wrongly found.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// Scans, hints and path checks.

void scan_directory(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("path"), args::opt<uint32_t>("maxDepth"));
  if (!read) return reply_error(call, read.error());
  auto& [path, max_depth] = *read;
  // Checked up front so that a missing path and a plain file get different messages. Links are
  // followed, so a link to a directory can be scanned.
  const auto st = stat_path(path);
  if (!st) return reply_error(call, "Directory does not exist: " + path);
  if (!S_ISDIR(st->st_mode)) return reply_error(call, "Path is not a directory: " + path);
  const uint32_t depth = max_depth.value_or(kDefaultScanDepth);
  // The scan starts at level 0 and is given depth as its limit. The init-capture copies the path
  // into the task; before C++20 a structured binding cannot be captured by its own name.
  reply(call, run_blocking([root = path, depth] { return scanner::scan_recursive(root, 0, depth); },
                           "Scan failed: "));
}

void read_project_hints(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("path"), args::req<std::string>("projectType"));
  if (!read) return reply_error(call, read.error());
  auto& [path, project_type] = *read;
  const auto st = stat_path(path);
  // One message covers both a missing path and one that is not a directory, unlike scan_directory.
  if (!st || !S_ISDIR(st->st_mode)) return reply_error(call, "Not a directory: " + path);
  reply(call, run_blocking([folder = path, type = project_type] { return scanner::collect_hints(folder, type); },
                           "Failed to read project hints: "));
}

void check_path(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto path = in.required<std::string>("path");
  if (!path) return reply_error(call, path.error());
  // The check returns a plain value, wrapped in a Result because that is what reply takes. No
  // error is raised here beyond a bad argument.
  reply(call, Result<scanner::PathInfo>(scanner::check_path(*path)));
}

// Folders, editors, files and the clipboard.

void create_directory(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("path"), args::opt<bool>("confirmed"));
  if (!read) return reply_error(call, read.error());
  auto& [path, confirmed] = *read;
  // An unknown home directory is not an error at this point; the check below receives an empty
  // optional and decides.
  std::optional<std::string> home;
  if (auto dir = home_dir()) home = dir->string();
  // Must run before anything is created. A call that leaves out confirmed counts as unconfirmed.
  if (auto checked = check_directory_request(path, confirmed.value_or(false), home); !checked)
    return reply_error(call, checked.error());
  // The prefix is empty because the task's own error text is not used: that case gets a fixed
  // message below, and only the inner error is quoted to the page.
  auto created = run_blocking([folder = path] { return create_directories(folder); }, "");
  if (!created) return reply_error(call, "Failed to create directory: background task failed");
  if (!*created) return reply_error(call, "Failed to create directory: " + created->error());
  call.responder->resolve_null();
}

void handle_open_in_editor(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read =
      in.read(args::req<std::string>("editorBinary"), args::req<std::string>("path"), args::opt<bool>("confirmed"));
  if (!read) return reply_error(call, read.error());
  auto& [binary, path, confirmed] = *read;
  // The search path is only needed for the detection of an unconfirmed call,
  // which runs up to nine programs: on the blocking pool, like the start.
  const bool is_confirmed = confirmed.value_or(false);
  auto opened = run_blocking(
      [binary = binary, path = path, is_confirmed] {
        return open_in_editor(binary, path, is_confirmed, is_confirmed ? "" : expanded_path());
      },
      kTaskJoinError);
  if (!opened) return reply_error(call, opened.error());
  // The outer result said only that the task ran. This inner status tells whether the editor was
  // started, and it becomes the answer.
  const Status& started = *opened;
  reply(call, started);
}

// Up to nine `which` runs, one after another: never on the main thread.
void handle_detect_editors(App&, shell::Invocation& call) {
  reply(call, run_blocking([] { return detect_editors(expanded_path()); }, kTaskJoinError));
}

void handle_open_file_in_default_app(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto path = in.required<std::string>("path");
  if (!path) return reply_error(call, path.error());
  // The path is copied into the task, which therefore does not depend on this handler's locals.
  auto opened = run_blocking([file = *path] { return open_file_in_default_app(file); }, kTaskJoinError);
  if (!opened) return reply_error(call, opened.error());
  const Status& started = *opened;
  reply(call, started);
}

void handle_reveal_in_file_manager(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto path = in.required<std::string>("path");
  if (!path) return reply_error(call, path.error());
  auto shown = run_blocking([folder = *path] { return reveal_in_file_manager(folder); }, kTaskJoinError);
  if (!shown) return reply_error(call, shown.error());
  // As with the editors, the task has succeeded at this point and the answer depends on the inner
  // status.
  const Status& done = *shown;
  reply(call, done);
}

void clipboard_write(App& app, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto text = in.required<std::string>("text");
  if (!text) return reply_error(call, text.error());
  // Runs directly in the handler, without run_blocking, and names the clipboard in the error so
  // the page's message makes sense by itself.
  if (auto written = app.shell.write_clipboard(*text); !written)
    return reply_error(call, "Clipboard error: " + written.error());
  call.responder->resolve_null();
}

// The page's own log lines, in the native log.
void js_log(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto message = in.required<std::string>("message");
  if (!message) return reply_error(call, message.error());
  // The page's text is passed as an argument and not as the format string, so braces in it, such
  // as {x}, are logged as they stand. Nothing appears unless the debug level is enabled.
  logging::get("quillpane_lib::commands")->debug("[JS] {}", *message);
  call.responder->resolve_null();
}

// Git diffs.

void git_diff_stat(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto root_path = in.required<std::string>("rootPath");
  if (!root_path) return reply_error(call, root_path.error());
  // expanded_path is called inside the task, so finding the search path is also kept off the
  // handler's thread.
  reply(call, run_blocking([root = *root_path] { return gitdiff::compute_diff_stat(root, expanded_path()); },
                           kTaskJoinError));
}

void git_diff_file(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::string>("filePath"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, file_path] = *read;
  const std::string search_path = expanded_path();
  auto diff = run_blocking(
      [root = root_path, file = file_path, search_path] {
        return gitdiff::compute_file_diff(root, file, search_path);
      },
      kTaskJoinError);
  if (!diff) return reply_error(call, diff.error());
  // Removes only the task layer; what compute_file_diff returned goes to reply unchanged.
  reply(call, std::move(diff).value());
}

void git_diff_all_files(App&, shell::Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::string>("rootPath"), args::req<std::vector<std::string>>("filePaths"));
  if (!read) return reply_error(call, read.error());
  auto& [root_path, file_paths] = *read;
  auto diffs = run_blocking(
      [root = root_path, files = std::move(file_paths)] {
        return gitdiff::compute_file_diffs(root, files, expanded_path());
      },
      kTaskJoinError);
  // A failed task gives one error for the whole request, with no partial list of diffs.
  if (!diffs) return reply_error(call, diffs.error());
  reply(call, std::move(diffs).value());
}

}  // namespace

// Handlers that use run_blocking are Async; the Sync ones, check_path, clipboard_write and js_log,
// do their work in the handler itself, so slow work must not be added to them. Pages call the
// quoted names, which lack the handle_ prefix that keeps some handlers apart from the functions
// they call.
dispatcher::CommandList utility_commands() {
  using dispatcher::Mode;
  return {
      {"scan_directory", Mode::Async, scan_directory, {}},
      {"read_project_hints", Mode::Async, read_project_hints, {}},
      {"check_path", Mode::Sync, check_path, {}},
      {"create_directory", Mode::Async, create_directory, {}},
      {"open_in_editor", Mode::Async, handle_open_in_editor, {}},
      {"detect_editors", Mode::Async, handle_detect_editors, {}},
      {"open_file_in_default_app", Mode::Async, handle_open_file_in_default_app, {}},
      {"reveal_in_file_manager", Mode::Async, handle_reveal_in_file_manager, {}},
      {"clipboard_write", Mode::Sync, clipboard_write, {}},
      {"git_diff_stat", Mode::Async, git_diff_stat, {}},
      {"git_diff_file", Mode::Async, git_diff_file, {}},
      {"git_diff_all_files", Mode::Async, git_diff_all_files, {}},
      {"js_log", Mode::Sync, js_log, {}},
  };
}

}  // namespace quillpane::commands
