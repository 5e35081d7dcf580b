/*
 * Sends commands through an in-memory shell and compares the JSON answer or the error text,
 * covering folder scans, path checks, directory creation, editors, file opening, the clipboard and
 * git diffs. The fixture installs the command table into an app, and the helpers `ok` and
 * `failure` both go through `call`, which waits for the answer. Programs that a command would
 * start are replaced by small scripts in a temporary folder placed first on PATH; a script leaves
 * its argument in a file, which the test then reads. PATH and HOME therefore have to be set before
 * the command is invoked. The editor probe and `run_blocking` are tested directly, without the
 * shell.
 */
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "commands/command_table.hpp"
#include "commands/blocking_task.hpp"
#include "commands/editors.hpp"
#include "gitdiff/test_repo.hpp"
#include "lib/context/context.hpp"
#include "lib/startup.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::commands {
namespace {

using nlohmann::json;
using gitdiff::testing::ScopedEnv;
using gitdiff::testing::TestRepo;
using worktree::testing::TempFolder;
namespace fs = std::filesystem;

// A folder of fake programs that record their arguments in "<name>.args".
class FakePrograms {
 public:
  std::string folder() const { return bin_.path(); }
  // Writes a script that stores its first argument under a temporary name and then renames it. The
  // rename makes the ".args" file appear complete, so `args_of`, which polls for that name, can't
  // read a half-written one. Further arguments are not recorded.
  std::string add(const std::string& name) const {
    const std::string path = bin_.path() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
    // A file made by ofstream has no execute bit, so starting it would fail without this. The
    // stream above is a temporary and is closed by now, which also matters because running a file
    // still open for writing can fail.
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // What the program was started with, waiting for it to run.
  std::optional<std::string> args_of(const std::string& name) const {
    const std::string file = bin_.path() + "/" + name + ".args";
    // Polls for up to 500 x 10 ms = 5 seconds, because the program runs in its own process and may
    // not have finished when the command answers.
    for (int i = 0; i < 500 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // No record means the program did not run. That differs from an empty string, which means it
    // ran with an empty first argument.
    if (!fs::exists(file)) return std::nullopt;
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  TempFolder bin_;
};

class UtilityCommands : public ::testing::Test {
 protected:
  // Handlers must be installed before the first `call`. A fatal failure here makes gtest skip the
  // test body, so no test runs on a context that could not be built.
  void SetUp() override {
    ASSERT_TRUE(context_.ok()) << context_.error();
    startup::install_handlers(app_, commands::table());
  }

  // Sends the command as the window "main" and waits for up to 30 seconds through the shell. The
  // answer is returned whether it succeeded or not; `ok` and `failure` decide which of the two was
  // expected.
  shell::CallAnswer call(const std::string& command, json args = json::object()) {
    auto future = shell_.invoke("main", command, std::move(args));
    EXPECT_TRUE(shell_.wait(future, std::chrono::seconds(30))) << command;
    return future.get();
  }
  // For a command that must succeed. If it fails, the error text goes into the test message and
  // null is returned, so that plain text is not parsed as JSON.
  json ok(const std::string& command, json args = json::object()) {
    auto answer = call(command, std::move(args));
    EXPECT_TRUE(answer.ok) << command << ": " << answer.value;
    return answer.ok ? answer.json() : json();
  }
  // For a command that must be refused. Returns the raw text, since tests compare error messages
  // word for word.
  std::string failure(const std::string& command, json args) {
    auto answer = call(command, std::move(args));
    EXPECT_FALSE(answer.ok) << command << " answered " << answer.value;
    return answer.value;
  }

  // Members are built in this order and destroyed in reverse: the shell needs the folder's path,
  // and the app needs the shell and the context. Moving a line would hand out something not yet
  // built.
  TempFolder data_;
  shell::MemoryShell shell_{data_.path()};
  Result<context::Context> context_ = context::build();
  App app_{shell_, *context_};
};

TEST_F(UtilityCommands, ScanDirectoryChecksItsPathThenScans) {
  TempFolder tree;
  worktree::testing::write_file(tree.path() + "/app/package.json", "{}");
  worktree::testing::write_file(tree.path() + "/file.txt", "");

  EXPECT_EQ(failure("scan_directory", {{"path", tree.path() + "/missing"}}),
            "Directory does not exist: " + tree.path() + "/missing");
  EXPECT_EQ(failure("scan_directory", {{"path", tree.path() + "/file.txt"}}),
            "Path is not a directory: " + tree.path() + "/file.txt");
  // `rfind(prefix, 0)` gives 0 only when the text starts with the prefix. The detail after the
  // colon is left out of the comparison.
  EXPECT_EQ(failure("scan_directory", {{"path", tree.path()}, {"maxDepth", -1}}).rfind(
                "invalid args `maxDepth` for command `scan_directory`: ", 0),
            0u);

  // A null maxDepth is accepted and still lets the scan reach the subfolder, unlike the 0 below.
  const auto root = ok("scan_directory", {{"path", tree.path()}, {"maxDepth", nullptr}});
  EXPECT_EQ(root["path"], tree.path());
  // `app` is the only subfolder, and its package.json is what makes it a node project.
  EXPECT_EQ(root["children"][0]["projectType"], "node");
  EXPECT_EQ(root["hasProjectDescendants"], true);
  // Depth 0 is valid and means the root alone, so no children are reported although `app` exists.
  EXPECT_TRUE(ok("scan_directory", {{"path", tree.path()}, {"maxDepth", 0}})["children"].empty());
}

TEST_F(UtilityCommands, HintsAndPathChecks) {
  TempFolder tree;
  // The script body is empty on purpose: `dev` must still be listed, because only the script's
  // name is reported.
  worktree::testing::write_file(tree.path() + "/package.json", R"({"scripts":{"dev":""}})");
  worktree::testing::write_file(tree.path() + "/yarn.lock", "");

  EXPECT_EQ(ok("read_project_hints", {{"path", tree.path()}, {"projectType", "node"}}),
            json::parse(R"({"scripts":["dev"],"packageManager":"yarn","markerFile":"package.json"})"));
  // A plain file and a missing path give the same message here, whereas `scan_directory` tells the
  // two apart.
  EXPECT_EQ(failure("read_project_hints", {{"path", tree.path() + "/yarn.lock"}, {"projectType", "node"}}),
            "Not a directory: " + tree.path() + "/yarn.lock");
  EXPECT_EQ(failure("read_project_hints", {{"path", tree.path() + "/none"}, {"projectType", "node"}}),
            "Not a directory: " + tree.path() + "/none");

  EXPECT_EQ(ok("check_path", {{"path", tree.path()}}),
            json::parse(R"({"exists":true,"isDirectory":true,"projectType":"node","markerFile":"package.json"})"));
  // The length 3 keeps the bytes after the NUL. Without it the literal would end at once, and the
  // path would be the existing folder itself. A path with a NUL must count as not existing instead
  // of being cut short.
  EXPECT_EQ(ok("check_path", {{"path", tree.path() + std::string("\0/x", 3)}})["exists"], false);
}

TEST_F(UtilityCommands, CreateDirectoryAsksOutsideHome) {
  TempFolder place;
  const std::string home = place.path() + "/home";
  fs::create_directories(home);
  ScopedEnv home_env("HOME", home);

  // Confirmation does not lift the rule that the path must be absolute.
  EXPECT_EQ(failure("create_directory", {{"path", "relative/dir"}, {"confirmed", true}}), "Path must be absolute");

  const std::string inside = home + "/a/b/c";
  EXPECT_TRUE(ok("create_directory", {{"path", inside}}).is_null());
  EXPECT_TRUE(fs::is_directory(inside));
  EXPECT_TRUE(ok("create_directory", {{"path", inside}, {"confirmed", nullptr}}).is_null());  // exists already

  // `home2` begins with the same letters as `home` but is a sibling folder. It must be treated as
  // outside, which a plain string prefix test would get wrong.
  for (const auto& outside : {place.path() + "/elsewhere", place.path() + "/home2/x"}) {
    // The unconfirmed call has to leave the disk untouched; only the repeat with `confirmed`
    // creates the folder.
    EXPECT_EQ(failure("create_directory", {{"path", outside}}), "CONFIRM_OUTSIDE_HOME");
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(ok("create_directory", {{"path", outside}, {"confirmed", true}}).is_null());
    EXPECT_TRUE(fs::is_directory(outside));
  }

  worktree::testing::write_file(home + "/file", "");
  // Both paths lie inside home, so no confirmation is asked for and the system's own error comes
  // through: first the name is taken by a file, then a file stands where a parent folder is
  // needed.
  EXPECT_EQ(failure("create_directory", {{"path", home + "/file"}}), "Failed to create directory: File exists");
  EXPECT_EQ(failure("create_directory", {{"path", home + "/file/x"}}), "Failed to create directory: Not a directory");
}

TEST_F(UtilityCommands, EditorsAreDetectedOnTheSearchPathAndOpened) {
  FakePrograms bin;
  const std::string code = bin.add("code");
  // The fake folder comes first so that its `code` wins over an installed one. The system folders
  // stay on the path because the scripts need `mv`.
  ScopedEnv path_env("PATH", bin.folder() + ":/usr/bin:/bin");
  TempFolder project;

  const auto editors = ok("detect_editors");
  ASSERT_TRUE(editors.is_array());
  ASSERT_FALSE(editors.empty());
  // Only the first entry is compared, since the machine running the test may have other editors
  // installed.
  EXPECT_EQ(editors[0], json::parse(R"({"id":"code","name":"VS Code","binary":")" + code + "\"}"));

  EXPECT_TRUE(ok("open_in_editor", {{"editorBinary", code}, {"path", project.path()}}).is_null());
  EXPECT_EQ(bin.args_of("code"), project.path());

  // The missing path is refused even with `confirmed` set, which covers only the choice of editor.
  EXPECT_EQ(failure("open_in_editor", {{"editorBinary", code}, {"path", project.path() + "/missing"}, {"confirmed", true}}),
            "Path does not exist: " + project.path() + "/missing");
}

TEST_F(UtilityCommands, DetectionsAnswerFromTheBlockingPool) {
  // A slow `which`: a detection run on the calling (main) thread would have
  // answered before the call returned.
  TempFolder bin;
  const std::string which = bin.path() + "/which";
  // Sleeps 0.2 seconds and then hands over to the real `which` with the same arguments, so the
  // results stay genuine and only the timing changes.
  std::ofstream(which) << "#!/bin/sh\nsleep 0.2\nexec /usr/bin/which \"$@\"\n";
  fs::permissions(which, fs::perms::owner_all);
  ScopedEnv path_env("PATH", bin.path() + ":/usr/bin:/bin");
  for (const char* command : {"detect_editors", "detect_shells"}) {
    // Invokes directly instead of using `call`, because the future must be looked at before anyone
    // waits on it.
    auto future = shell_.invoke("main", command, json::object());
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << command;
    ASSERT_TRUE(shell_.wait(future, std::chrono::seconds(30))) << command;
    const auto answer = future.get();
    EXPECT_TRUE(answer.ok && answer.json().is_array()) << command << ": " << answer.value;
  }
}

TEST_F(UtilityCommands, UnknownEditorsNeedConfirmation) {
  FakePrograms bin;
  const std::string editor = bin.add("my-editor");  // not a known editor
  TempFolder project;

  EXPECT_EQ(failure("open_in_editor", {{"editorBinary", editor}, {"path", project.path()}}), "CONFIRM_UNKNOWN_EDITOR");
  EXPECT_EQ(failure("open_in_editor", {{"editorBinary", editor}, {"path", project.path()}, {"confirmed", false}}),
            "CONFIRM_UNKNOWN_EDITOR");
  // Has to be checked before the confirmed call below, which creates this very file.
  EXPECT_FALSE(fs::exists(bin.folder() + "/my-editor.args"));

  EXPECT_TRUE(ok("open_in_editor", {{"editorBinary", editor}, {"path", project.path()}, {"confirmed", true}}).is_null());
  EXPECT_EQ(bin.args_of("my-editor"), project.path());

  // A program that can't be started is reported to the caller with the system's reason, so the
  // command does more than launch and forget.
  EXPECT_EQ(failure("open_in_editor", {{"editorBinary", "/nonexistent/editor"}, {"path", project.path()}, {"confirmed", true}}),
            "Failed to open editor '/nonexistent/editor': No such file or directory");
  // The `mac-app:` prefix marks an application bundle instead of a program path. This expected
  // text holds only where the test does not run on macOS.
  EXPECT_EQ(failure("open_in_editor", {{"editorBinary", "mac-app:Zed"}, {"path", project.path()}, {"confirmed", true}}),
            "Failed to open 'Zed': application bundles can only be started on macOS");
}

TEST(EditorProbe, WhichFirstThenTheApplicationsFolder) {
  FakePrograms only_which;
  // The search path holds nothing but `which`, so an editor installed on the test machine can't
  // change the result.
  fs::create_symlink("/usr/bin/which", only_which.folder() + "/which");
  TempFolder applications;
  fs::create_directories(applications.path() + "/Zed.app");

  // Picked by position, so the id is asserted first: reordering the list stops the test here
  // instead of probing another editor.
  const auto& zed = KNOWN_EDITORS[5];
  ASSERT_EQ(zed.id, "zed");
  EXPECT_EQ(probe_editor(zed, only_which.folder(), applications.path()),
            (EditorInfo{"zed", "Zed", "mac-app:Zed"}));
  EXPECT_EQ(probe_editor(KNOWN_EDITORS[0], only_which.folder(), applications.path()), std::nullopt);

  // Zed.app is still in place, so the result below shows that a program on the search path wins
  // over the bundle.
  const std::string zed_path = only_which.add("zed");
  // Empty and relative folders of the search path are not searched.
  EXPECT_EQ(probe_editor(zed, ":relative:" + only_which.folder() + ":", applications.path()),
            (EditorInfo{"zed", "Zed", zed_path}));
  EXPECT_TRUE(detect_editors(applications.path()).empty());  // no `which` there: nothing found
}

TEST_F(UtilityCommands, OpenFileInDefaultAppStartsXdgOpen) {
  FakePrograms bin;
  bin.add("xdg-open");
  ScopedEnv path_env("PATH", bin.folder() + ":/usr/bin:/bin");
  // The file does not exist, so the command does not check for it. The space shows that the path
  // arrives as one argument.
  EXPECT_TRUE(ok("open_file_in_default_app", {{"path", "/some/file name.pdf"}}).is_null());
  EXPECT_EQ(bin.args_of("xdg-open"), "/some/file name.pdf");

  TempFolder empty;
  ScopedEnv no_opener("PATH", empty.path());
  EXPECT_EQ(failure("open_file_in_default_app", {{"path", "/x"}}), "Failed to open file: No such file or directory");
}

TEST_F(UtilityCommands, OpenFileInDefaultAppTakesAbsolutePathsOnly) {
  FakePrograms bin;
  bin.add("xdg-open");
  ScopedEnv path_env("PATH", bin.folder() + ":/usr/bin:/bin");
  // None of these starts with a slash. They include a relative path, an empty one, one that would
  // look like an option, and URLs, which `xdg-open` would otherwise accept.
  for (const char* path : {"notes.pdf", "../x", "", "-h", "https://example.com", "file:///etc/passwd"})
    EXPECT_EQ(failure("open_file_in_default_app", {{"path", path}}),
              std::string("Failed to open file: path must be absolute: ") + path);
  EXPECT_FALSE(fs::exists(bin.folder() + "/xdg-open.args"));  // nothing was started
}

TEST_F(UtilityCommands, RevealInFileManagerHandsAnExistingFolderOver) {
  FakePrograms bin;
  bin.add("xdg-open");
  ScopedEnv path_env("PATH", bin.folder() + ":/usr/bin:/bin");
  ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);  // no file manager on a bus: xdg-open
  TempFolder project;
  EXPECT_TRUE(ok("reveal_in_file_manager", {{"path", project.path()}}).is_null());
  EXPECT_EQ(bin.args_of("xdg-open"), project.path());

  // Clears the record of the successful call; otherwise the last check of this test would find it
  // and fail.
  fs::remove(bin.folder() + "/xdg-open.args");
  const std::string file = project.path() + "/notes.txt";
  std::ofstream(file) << "x";
  // The existing file is refused too: the path must be an absolute one to a folder that exists.
  for (const std::string& path : {file, project.path() + "/missing", std::string("relative"), std::string(""),
                                  std::string("https://example.com"), std::string("-h")})
    EXPECT_EQ(failure("reveal_in_file_manager", {{"path", path}}),
              "Failed to reveal in file manager: not a folder: " + path);
  EXPECT_FALSE(fs::exists(bin.folder() + "/xdg-open.args"));  // nothing was started
}

TEST_F(UtilityCommands, ClipboardWriteReachesTheShell) {
  // The two escaped bytes are one UTF-8 character. It and the trailing newline must reach the
  // clipboard unchanged.
  EXPECT_TRUE(ok("clipboard_write", {{"text", "copied \xC3\xA9\n"}}).is_null());
  EXPECT_EQ(shell_.clipboard_text(), "copied \xC3\xA9\n");
  EXPECT_EQ(failure("clipboard_write", json::object()).rfind("invalid args `text`", 0), 0u);
}

TEST_F(UtilityCommands, GitDiffCommandsAnswerTheirRecords) {
  TestRepo repo;
  repo.write("a.txt", "1\n");
  repo.commit_all();
  // One line is added to a committed file and one sits in a file git does not track, so the totals
  // are 2 files and 1 + 1 = 2 insertions.
  repo.write("a.txt", "1\n2\n");
  repo.write("n.md", "x\n");

  const auto stat = call("git_diff_stat", {{"rootPath", repo.root()}});
  ASSERT_TRUE(stat.ok) << stat.value;
  // Compares the raw text instead of parsed JSON, which also fixes the order of the fields.
  EXPECT_EQ(stat.value,
            R"({"is_git_repo":true,"branch":"main","files_changed":2,"insertions":2,"deletions":0,"files":[)"
            R"({"path":"a.txt","insertions":1,"deletions":0,"status":"modified"},)"
            R"({"path":"n.md","insertions":1,"deletions":0,"status":"untracked"}]})");
  // A folder outside a repository is a normal answer with `is_git_repo` false, not an error.
  EXPECT_EQ(ok("git_diff_stat", {{"rootPath", repo.outside()}})["is_git_repo"], false);

  const auto file = ok("git_diff_file", {{"rootPath", repo.root()}, {"filePath", "n.md"}});
  // The same untracked file is called "added" here but "untracked" in the stat answer.
  EXPECT_EQ(file["status"], "added");
  EXPECT_EQ(file["language"], "markdown");

  // Answers follow the order of the request, and a path given twice is answered twice.
  const auto all = ok("git_diff_all_files", {{"rootPath", repo.root()}, {"filePaths", {"a.txt", "n.md", "a.txt"}}});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], all[2]);
  EXPECT_EQ(all[1], file);
  EXPECT_EQ(ok("git_diff_all_files", {{"rootPath", repo.root()}, {"filePaths", json::array()}}), json::array());

  EXPECT_EQ(failure("git_diff_file", {{"rootPath", repo.root()}, {"filePath", "/etc/passwd"}}),
            "Path is outside the repository: /etc/passwd");
  // One path outside the repository fails the whole request, even though `a.txt` is valid.
  EXPECT_EQ(failure("git_diff_all_files", {{"rootPath", repo.root()}, {"filePaths", {"a.txt", "../../etc/passwd"}}}),
            "Path is outside the repository: ../../etc/passwd");
}

TEST(BlockingTask, AFailedTaskGivesTheCommandsText) {
  // The `-> int` is needed because a body that only throws would be deduced as void. The
  // exception's message is appended to the given prefix.
  auto failed = run_blocking([]() -> int { throw std::runtime_error("task 7 panicked"); }, "Task join error: ");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Task join error: task 7 panicked");
  auto done = run_blocking([] { return 42; }, "Scan failed: ");
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, 42);
}

}  // namespace
}  // namespace quillpane::commands
