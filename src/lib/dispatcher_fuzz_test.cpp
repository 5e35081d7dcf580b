// Throws malformed argument objects at every command of the dispatcher table,
// from a main, a project and a ghost window, and checks that each call is
// answered in time with a JSON value or an error text, and that the argument
// errors name the first bad key in table order.
//
// Reproduce a failure with QUILLPANE_FUZZ_SEED=<seed> (printed with it);
// QUILLPANE_FUZZ_ROUNDS scales the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/windows/cursor_follow.hpp"
#include "lib/windows/windows_test_support.hpp"
#include "pty/test_support.hpp"
#include "worktree/watcher.hpp"

namespace quillpane::dispatcher {
namespace {

using nlohmann::json;

// The argument kinds that the fuzz can both judge (fits) and make (Generator::fitting). An Opt
// kind may also be absent or null; a value that is there is judged like that of a required kind. A
// new kind needs a case in fits(), one in fitting() and, when it may be absent, an entry in
// optional_kind().
enum class Kind {
  Str, OptStr, U16, U32, OptU32, OptI32, F64, OptF64, Bool, OptBool, StrList, OptStrList, Bytes, Json,
  // Records: their readers have rules of their own, so a well-formed object is
  // not known to read cleanly.
  Project, Projects, Group, Groups, Notes, Settings, Workspaces, Worktree, Worktrees,
};

struct Param {
  const char* key;
  Kind kind;
};

// One row of the table. The order of params is part of the expectation: when two keys are bad, the
// error has to name the one listed first.
struct Shape {
  const char* name;
  std::vector<Param> params;  // in reading order; injected ones left out
};

// The command table as the front end sees it: names, keys, kinds and order.
const std::vector<Shape>& shapes() {
  using enum Kind;
  // A command whose keys, kinds or reading order change needs its row changed as well, and a new
  // row changes the count of 87 in both tests. For pty_resize with an empty object the expected
  // error names sessionId, not cols, because sessionId stands first.
  static const std::vector<Shape> table = {
      {"list_projects", {}},
      {"save_project", {{"config", Project}}},
      {"delete_project", {{"id", Str}}},
      {"save_projects_order", {{"projects", Projects}}},
      {"list_groups", {}},
      {"save_group", {{"group", Group}}},
      {"delete_group", {{"id", Str}}},
      {"save_groups_order", {{"groups", Groups}}},
      {"notes_get_config", {}},
      {"notes_save_config", {{"config", Notes}}},
      {"notes_save_image", {{"data", Bytes}, {"mimeType", Str}}},
      {"notes_copy_image", {{"sourcePath", Str}}},
      {"get_settings", {}},
      {"save_settings", {{"settings", Settings}}},
      {"get_workspaces", {}},
      {"save_workspaces", {{"data", Workspaces}}},
      {"get_custom_themes", {}},
      {"save_custom_themes", {{"themes", Json}}},
      {"save_window_session",
       {{"windowLabel", Str}, {"windowType", Str}, {"projectIds", StrList}, {"activeProjectId", OptStr},
        {"x", OptI32}, {"y", OptI32}, {"width", U32}, {"height", U32}, {"isMaximized", Bool}}},
      {"delete_window_session", {{"windowLabel", Str}}},
      {"pty_spawn",
       {{"sessionId", Str}, {"cwd", Str}, {"cols", U16}, {"rows", U16}, {"windowLabel", OptStr}, {"shell", OptStr}}},
      {"pty_write", {{"sessionId", Str}, {"data", Str}}},
      {"pty_resize", {{"sessionId", Str}, {"cols", U16}, {"rows", U16}}},
      {"pty_kill", {{"sessionId", Str}, {"windowLabel", OptStr}}},
      {"pty_session_exists", {{"sessionId", Str}}},
      {"pty_get_scrollback", {{"sessionId", Str}}},
      {"pty_set_session_window", {{"sessionId", Str}, {"windowLabel", Str}}},
      {"pty_set_output_budget", {{"sessionId", Str}, {"bytes", U32}}},
      {"pty_get_session_window", {{"sessionId", Str}}},
      {"pty_has_running_process", {{"sessionId", Str}}},
      {"pty_get_cwd", {{"sessionId", Str}}},
      {"pty_rename_session", {{"oldSessionId", Str}, {"newSessionId", Str}}},
      {"pty_get_all_foreground_processes", {}},
      {"detect_shells", {}},
      {"registry_try_claim", {{"projectId", Str}, {"windowLabel", Str}}},
      {"registry_force_claim", {{"projectId", Str}, {"windowLabel", Str}}},
      {"registry_release", {{"projectId", Str}, {"windowLabel", Str}}},
      {"registry_get_owner", {{"projectId", Str}}},
      {"registry_set_tab_order", {{"windowLabel", Str}, {"projectIds", StrList}}},
      {"registry_get_global_tab_order", {}},
      {"registry_get_window_labels", {}},
      {"create_window",
       {{"projectId", Str}, {"projectName", Str}, {"worktreeId", OptStr}, {"x", OptF64}, {"y", OptF64},
        {"sessionIds", OptStrList}, {"isTemporary", OptBool}}},
      {"create_group_window", {{"projectIds", StrList}, {"groupName", Str}, {"sessionIds", OptStrList}}},
      {"create_notes_window", {{"projectId", OptStr}}},
      {"close_window", {}},
      {"focus_window", {{"windowLabel", Str}}},
      {"navigate_to_tab", {{"windowLabel", Str}, {"tabId", Str}}},
      {"get_window_at_position", {{"x", F64}, {"y", F64}, {"excludeWindow", Str}}},
      {"transfer_tab_to_window",
       {{"projectId", Str}, {"worktreeId", OptStr}, {"sourceWindow", OptStr}, {"targetWindow", Str},
        {"sessionIds", OptStrList}}},
      {"transfer_pane_to_window",
       {{"sourceProjectId", Str}, {"paneId", Str}, {"oldSessionId", Str}, {"newSessionId", Str},
        {"sourceWindow", Str}, {"targetWindow", Str}, {"paneData", Str}}},
      {"take_transferred_pane", {{"transferId", Str}, {"sessionId", Str}}},
      {"finish_pane_transfer", {{"transferId", Str}, {"inserted", Bool}}},
      {"create_ghost_window",
       {{"name", Str}, {"index", U32}, {"color", OptStr}, {"theme", OptStr}, {"cssVars", OptStr}, {"width", F64},
        {"height", F64}, {"x", F64}, {"y", F64}}},
      {"destroy_ghost_window", {{"windowLabel", Str}}},
      {"start_cursor_follow",
       {{"windowLabel", Str}, {"offsetX", F64}, {"offsetY", F64}, {"showOnFirstPosition", OptBool},
        {"detectPointerUp", OptBool}}},
      {"stop_cursor_follow", {{"windowLabel", Str}}},
      {"get_cursor_position", {}},
      {"run_in_pane", {{"projectId", Str}, {"paneId", Str}, {"command", Str}}},
      {"js_log", {{"message", Str}}},
      {"scan_directory", {{"path", Str}, {"maxDepth", OptU32}}},
      {"read_project_hints", {{"path", Str}, {"projectType", Str}}},
      {"check_path", {{"path", Str}}},
      {"create_directory", {{"path", Str}, {"confirmed", OptBool}}},
      {"open_in_editor", {{"editorBinary", Str}, {"path", Str}, {"confirmed", OptBool}}},
      {"detect_editors", {}},
      {"open_file_in_default_app", {{"path", Str}}},
      {"clipboard_write", {{"text", Str}}},
      {"git_diff_stat", {{"rootPath", Str}}},
      {"git_diff_file", {{"rootPath", Str}, {"filePath", Str}}},
      {"git_diff_all_files", {{"rootPath", Str}, {"filePaths", StrList}}},
      {"git_worktree_list", {{"rootPath", Str}}},
      {"git_worktree_add", {{"rootPath", Str}, {"branchName", Str}, {"startPoint", OptStr}}},
      {"git_worktree_remove", {{"rootPath", Str}, {"worktreePath", Str}}},
      {"git_worktree_rename", {{"worktreePath", Str}, {"newBranchName", Str}}},
      {"git_worktree_merge", {{"rootPath", Str}, {"sourceBranch", Str}, {"targetBranch", Str}}},
      {"git_worktree_status", {{"worktreePath", Str}}},
      {"git_is_branch_merged", {{"rootPath", Str}, {"branchName", Str}}},
      {"git_branch_delete", {{"rootPath", Str}, {"branchName", Str}}},
      {"git_list_branches", {{"rootPath", Str}}},
      {"git_current_branch", {{"path", Str}}},
      {"list_worktrees", {{"projectId", Str}}},
      {"get_worktree", {{"id", Str}}},
      {"save_worktree", {{"config", Worktree}}},
      {"delete_worktree", {{"id", Str}}},
      {"save_worktrees_order", {{"worktrees", Worktrees}}},
      {"watch_worktrees", {{"rootPath", Str}}},
      {"unwatch_worktrees", {{"rootPath", Str}}},
  };
  return table;
}

// Commands that act on the machine once their arguments read cleanly; only
// those calls are left out. No generated string names an existing file, a
// program or a link, but these would hand it to something outside the test.
const std::set<std::string> kNotRunWithCleanArgs = {
    "pty_spawn",                 // starts a login shell
    "open_in_editor",            // starts the named program
    "open_file_in_default_app",  // hands the path to the desktop's opener
    "create_directory",          // creates folders wherever the path points
};

// The callers of the bursts. open_windows creates windows with these same labels, so the two must
// be kept in step.
const char* const kWindows[] = {"main", "project-x", "ghost-1"};

// Verdict on one value against its kind.
enum class Fit { Yes, No, Unknown };

// The unsigned test comes first because is_number_integer() is true for unsigned numbers as well,
// and the largest uint64_t does not fit int64_t. Unsigned values are compared with max alone,
// which is enough while min is 0 or less, as in the calls here. A floating number is refused even
// when whole, so 80.0 is no U16.
bool is_integer_in(const json& v, int64_t min, uint64_t max) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= max;
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    // A negative number skips the comparison with max, since the cast would turn -1 into the
    // largest uint64_t. So -5 passes for OptI32 and fails for U16, where min is 0.
    return i >= min && (i < 0 || static_cast<uint64_t>(i) <= max);
  }
  return false;
}

bool is_string_list(const json& v) {
  return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& s) { return s.is_string(); });
}

// Judges a value that is present; expected_reading has dealt with absent keys and optional nulls
// before. For a record only the outer type can be judged: a string given as a Group is No, while
// an object is Unknown because its reader decides.
Fit fits(Kind kind, const json& v) {
  auto yes = [](bool b) { return b ? Fit::Yes : Fit::No; };
  switch (kind) {
    case Kind::Str:
    case Kind::OptStr: return yes(v.is_string());
    case Kind::U16: return yes(is_integer_in(v, 0, UINT16_MAX));
    case Kind::U32:
    case Kind::OptU32: return yes(is_integer_in(v, 0, UINT32_MAX));
    case Kind::OptI32: return yes(is_integer_in(v, INT32_MIN, INT32_MAX));
    // Integers count as numbers too, so 100 fits and "100" does not.
    case Kind::F64:
    case Kind::OptF64: return yes(v.is_number());
    case Kind::Bool:
    case Kind::OptBool: return yes(v.is_boolean());
    case Kind::StrList:
    case Kind::OptStrList: return yes(is_string_list(v));
    case Kind::Bytes:
      // An empty array fits, as all_of holds for no elements; a single 256 or 1.5 makes the whole
      // list a mismatch.
      return yes(v.is_array() &&
                 std::all_of(v.begin(), v.end(), [](const json& b) { return is_integer_in(b, 0, 255); }));
    case Kind::Json: return Fit::Yes;
    case Kind::Project:
    case Kind::Group:
    case Kind::Notes:
    case Kind::Settings:
    case Kind::Workspaces:
    case Kind::Worktree: return v.is_object() ? Fit::Unknown : Fit::No;
    case Kind::Projects:
    case Kind::Groups:
    case Kind::Worktrees: return v.is_array() ? Fit::Unknown : Fit::No;
  }
  // The switch names each kind and has no default, so a compiler that warns of unhandled enum
  // values can point out a new one.
  return Fit::Unknown;
}

// An Opt kind left out of this list would be expected to fail as Missing when its key is absent,
// and as Mismatch when it is null.
bool optional_kind(Kind kind) {
  return kind == Kind::OptStr || kind == Kind::OptU32 || kind == Kind::OptI32 || kind == Kind::OptF64 ||
         kind == Kind::OptBool || kind == Kind::OptStrList;
}

// What reading the arguments must come to, parameter by parameter in order.
struct Expected {
  // The key is empty for Clean and otherwise names the parameter that decided the outcome. Unknown
  // also ends the walk, so nothing is claimed about the parameters after a record.
  enum { Clean, Missing, Mismatch, Unknown } outcome = Clean;
  std::string key;
};

// Walks the parameters in table order and stops at the first that is not known to read cleanly.
// With sessionId "fz", cols 65536 and rows null for pty_resize, sessionId fits, cols is above
// 65535, and the result is Mismatch of cols; rows is not looked at. Keys that the table does not
// list are ignored.
Expected expected_reading(const Shape& shape, const json& args) {
  for (const auto& p : shape.params) {
    const json* v = nullptr;
    // Arguments that are not an object have no keys, so the parameters all count as absent. A bare
    // 7 sent to pty_write is Missing sessionId, but for create_notes_window, whose one key is
    // optional, it is Clean.
    if (args.is_object())
      if (auto it = args.find(p.key); it != args.end()) v = &*it;
    if (!v) {
      if (optional_kind(p.kind)) continue;
      return {Expected::Missing, p.key};
    }
    // Null stands for absence only with an optional kind. For a required key it goes on to fits(),
    // where it is a mismatch for a Str and a good value for Json.
    if (optional_kind(p.kind) && v->is_null()) continue;
    switch (fits(p.kind, *v)) {
      // This continue belongs to the for loop, not the switch: it moves on to the next parameter.
      case Fit::Yes: continue;
      case Fit::No: return {Expected::Mismatch, p.key};
      case Fit::Unknown: return {Expected::Unknown, p.key};
    }
  }
  return {};
}

// Values of every kind, mostly wrong ones. Strings are built so that none can
// name an existing file, folder, program or link: those that look like paths
// carry a control character or a missing folder, and a NUL only follows "fz".
class Generator {
 public:
  // The values all come from this one engine, so a draw added anywhere shifts those after it, and
  // an old seed then gives other arguments. The standard does not fix the algorithms of the
  // distributions either, so a seed is sure to repeat a run only with the same standard library.
  explicit Generator(uint64_t seed) : rng_(seed) {}

  // Gives 0 to n - 1. n must be at least 1, since n - 1 wraps round for 0 and would allow the
  // whole range of size_t.
  size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // The result refers into items. A list built within the call is gone at the end of the
  // statement, so callers that pass one return the element by value.
  template <typename T>
  const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

  // Six in ten texts come from the fixed pool, the others are joined from 0 to 11 pieces. Strings
  // holding a NUL are built with their length, because the plain constructor would stop there. New
  // entries must be valid UTF-8, as dump() throws on anything else when the arguments are turned
  // into JSON text.
  std::string text() {
    static const std::vector<std::string> pool = {
        "",
        "fz",
        "main",
        "project-x",
        "ghost-1",
        "project-",
        "ghost-",
        "embedded",
        "'; DROP TABLE projects; --",
        "\" OR 1=1 --",
        "{} {0} {:>99999} %s %n %d",
        "a b\tc\nd\re",
        "\x1b[31mred\x1b]0;title\x07",
        "\x7f\x01\x02\x03",
        "é漢字😀\u200b\u202e",
        std::string("fz\0nul", 6),
        "../../fz-none\x01/x",
        "/fz-none\x02/a/../../b",
        "~/fz-none\x03",
        "fz-none\x04\\..\\..\\windows",
        "fz-none\x05:1:2",
        "$(fz-none\x06)`fz`;|&",
        "-fz\x0e",
        "--help\x0f",
        std::string(5000, 'x') + "\x01",
        std::string(300, '/') + "fz\x01",
    };
    if (chance(0.6)) return pick(pool);
    static const std::vector<std::string> pieces = {
        "a", "Z", "0", "-", "_", " ", "\t", "\n", "\x01", "\x1b", "\x7f", "/", ".", "..", "\\", "~", "'", "\"",
        "%", "{", "}", "é", "漢", "😀", "$", "`", ";", "|", "*", "?", "[", "\u2028", std::string("fz\0", 3),
    };
    std::string s;
    const size_t n = below(12);
    for (size_t i = 0; i < n; ++i) s += pick(pieces);
    // Without the cast, the bytes of "é" would be negative where char is signed and would pass for
    // control characters. An empty text or one with only "\x7f" has none below 0x20 and gets
    // "\x01" added, so a joined text is sure to hold one.
    const bool has_control = std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!has_control) s += "\x01";
    return s;
  }

  // Holds the edges of the integer kinds and their neighbours, such as 65535 and 65536. The limit
  // of int32 is widened before 1 is taken off, since the subtraction would overflow in int. 80.0
  // is written with its decimal point, so it is still a floating number after the test has parsed
  // it again.
  json number() {
    static const std::vector<json> pool = {
        0,
        1,
        -1,
        80,
        65535,
        65536,
        70000,
        json(uint64_t{4294967295}),
        json(uint64_t{4294967296}),
        json(int64_t{INT32_MIN}),
        json(int64_t{INT32_MIN} - 1),
        json(int64_t{INT32_MAX}),
        json(std::numeric_limits<int64_t>::min()),
        json(std::numeric_limits<uint64_t>::max()),
        0.5,
        80.0,
        80.5,
        -0.0,
        -3.25,
        1e308,
        -1e308,
        5e-324,
    };
    return pick(pool);
  }

  // Any value, wrong for most keys.
  json junk(int depth = 3) {
    // With no depth left only the first five cases can be drawn, none of which holds another
    // value, and so the recursion ends. Above that there are nine cases, of which numbers and
    // objects take two each and are twice as likely.
    switch (below(depth > 0 ? 9 : 5)) {
      case 0: return nullptr;
      case 1: return chance(0.5);
      case 2:
      case 3: return number();
      case 4: return text();
      case 5: {
        json a = json::array();
        // The count, 0 to 3, is drawn once as the loop starts.
        for (size_t i = below(4); i > 0; --i) a.push_back(junk(depth - 1));
        return a;
      }
      case 6:
      case 7: {
        json o = json::object();
        // A key drawn twice overwrites its first value, so the object may end up smaller than the
        // count.
        for (size_t i = below(4); i > 0; --i) o[key()] = junk(depth - 1);
        return o;
      }
      default: {
        // Deep nesting, as a page could send it.
        json v = text();
        // Wraps the text 1 to 60 times whatever the depth. json::array is spelt out to be sure of
        // a one-element array, while the braced pair of a string and a value makes an object with
        // one key.
        for (size_t i = 0, n = 1 + below(60); i < n; ++i) v = chance(0.5) ? json::array({v}) : json{{key(), v}};
        return v;
      }
    }
  }

  // No name in this pool is a key of the table, though some differ only in case or a space. An
  // extra entry therefore cannot replace a real argument, and "sessionid" must not be taken for
  // sessionId.
  std::string key() {
    static const std::vector<std::string> pool = {"app", "window", "__proto__", "constructor", "", "sessionid",
                                                  "SessionId", "x ", "🔑", "args", "cmd", "label"};
    return chance(0.7) ? pick(pool) : text();
  }

  // A value of the key's own kind, now and then out of range.
  json fitting(Kind kind) {
    // Fitting is not the same as clean: one in five U16 picks is 65536, which must be answered as
    // a mismatch, and records are mutated on the way out. The default case takes the single
    // records.
    switch (kind) {
      case Kind::Str:
      case Kind::OptStr: return text();
      case Kind::U16: return pick(std::vector<json>{0, 1, 80, 65535, 65536});
      case Kind::U32:
      case Kind::OptU32: return pick(std::vector<json>{0, 4, 1200, json(uint64_t{4294967295})});
      case Kind::OptI32: return pick(std::vector<json>{json(int64_t{INT32_MIN}), -5, 0, json(int64_t{INT32_MAX})});
      case Kind::F64:
      case Kind::OptF64: return pick(std::vector<json>{0, 100, -1.5, 120.7, 1e308, -1e308, 5e-324});
      case Kind::Bool:
      case Kind::OptBool: return chance(0.5);
      case Kind::StrList:
      case Kind::OptStrList: {
        json a = json::array();
        for (size_t i = below(4); i > 0; --i) a.push_back(text());
        return a;
      }
      case Kind::Bytes: {
        json a = json::array();
        // Gives 0 to 16 numbers from 0 to 255, so a Bytes value made here always fits.
        for (size_t i = below(17); i > 0; --i) a.push_back(below(256));
        return a;
      }
      case Kind::Json: return junk();
      case Kind::Projects: return list_of(Kind::Project);
      case Kind::Groups: return list_of(Kind::Group);
      case Kind::Worktrees: return list_of(Kind::Worktree);
      default: return mutated(record(kind));
    }
  }

  // The arguments of one call: mostly an object with the command's keys.
  json arguments(const Shape& shape) {
    // About 8 calls in 100 send something that is no object at all, for which the required keys
    // count as missing.
    if (chance(0.08)) return pick(std::vector<json>{nullptr, json::array({junk()}), text(), 7, true});
    json args = json::object();
    for (const auto& p : shape.params) {
      const double roll = std::uniform_real_distribution<double>(0, 1)(rng_);
      // Roughly 12 in 100 keys are left out, 63 get their own kind and 25 get junk: a roll of 0.10
      // skips the key, 0.50 fits it, 0.80 does not try to. Junk may fit by chance, such as a text
      // for a Str, so the expected outcome is worked out from the finished arguments and not from
      // the roll.
      if (roll < 0.12) continue;
      args[p.key] = roll < 0.75 ? fitting(p.kind) : junk();
    }
    for (size_t i = below(3); i > 0; --i) args[key()] = junk();
    return args;
  }

 private:
  json list_of(Kind kind) {
    json a = json::array();
    // Records are mutated one by one, so a list can mix good and damaged ones.
    for (size_t i = below(3); i > 0; --i) a.push_back(mutated(record(kind)));
    return a;
  }

  // A record that reads cleanly, before mutation.
  json record(Kind kind) {
    // Callers pass only single-record kinds; others would get an empty object. junk(1) lets a
    // free-form field hold one level of containers or the deeply nested case.
    switch (kind) {
      case Kind::Project:
        return {{"id", text()},          {"name", text()},          {"rootPath", text()},
                {"terminalMode", "embedded"}, {"layout", junk(1)},   {"createdAt", text()},
                {"updatedAt", text()},   {"starred", chance(0.5)}, {"pinnedServers", json::array()}};
      case Kind::Group: return {{"id", text()}, {"name", text()}, {"createdAt", text()}, {"updatedAt", text()}};
      // In json::array({{{ the first inner brace is the list, the second the object and the third
      // its first pair. With one level fewer, the pairs themselves would become the elements, as
      // arrays of two.
      case Kind::Notes:
        return {{"pinnedProjectIds", fitting(Kind::StrList)},
                {"unassignedNotes",
                 json::array({{{"id", text()}, {"content", text()}, {"createdAt", text()}, {"updatedAt", text()}}})},
                {"categories", json::array({{{"id", text()},
                                             {"name", text()},
                                             {"createdAt", text()},
                                             {"values", json::array({{{"id", text()},
                                                                      {"label", text()},
                                                                      {"color", text()}}})}}})}};
      case Kind::Settings:
        return {{"terminalFontSize", 13}, {"theme", text()}, {"keybindings", junk(1)}, {"uiScale", 1.0}};
      case Kind::Workspaces:
        return {{"workspaces", json::array({{{"id", text()}, {"projectId", text()}, {"isActive", true}}})},
                {"activeWorkspaceId", text()}};
      case Kind::Worktree:
        return {{"id", text()},        {"projectId", text()}, {"branchName", text()},
                {"path", text()},      {"layout", junk(1)},   {"starred", false},
                {"sortOrder", 0},      {"createdAt", text()}, {"updatedAt", text()}};
      default: return json::object();
    }
  }

  // Drops, replaces or adds a few keys, or nothing.
  json mutated(json record) {
    // Makes 0 to 3 changes. The loop has to end once erasing has emptied the record, because
    // below(0) has no valid range.
    for (size_t i = below(4); i > 0 && record.is_object() && !record.empty(); --i) {
      auto it = record.begin();
      std::advance(it, below(record.size()));
      // A copy, since the element that owns the key may be erased next.
      const std::string k = it.key();
      switch (below(3)) {
        case 0: record.erase(k); break;
        case 1: record[k] = junk(); break;
        default: record[key()] = junk(); break;
      }
    }
    return record;
  }

  std::mt19937_64 rng_;
};

// Keeps the process in a folder of its own, so that a relative path handed to
// git or the file system can only land there.
class ScopedCwd {
 public:
  // The old folder is saved before the change. This form of current_path throws on failure, so the
  // calls cannot go on to run in the folder the process started in.
  explicit ScopedCwd(const std::filesystem::path& to) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~ScopedCwd() {
    // The error code keeps the call from throwing out of a destructor, even if the saved folder no
    // longer exists.
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }
  // A copy would switch the folder back a second time, at a moment of its own.
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path saved_;
};

// Unset and empty both give the fallback. strtoull stops at the first character that is no digit
// and gives 0 when there is no number, which for the rounds means that no burst is sent.
uint64_t env_number(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtoull(text, nullptr, 10);
}

class DispatcherFuzz : public windows::testing::WindowsFixture {
 protected:
  // Members are set up in the order of their declaration, not of this list: home_ and work_ have
  // to be declared before the three that use their paths. Destruction runs the other way, so the
  // process leaves work_ before that folder's object is destroyed.
  DispatcherFuzz()
      : home_env_("HOME", home_.path().string()),
        git_ceiling_("GIT_CEILING_DIRECTORIES", work_.path().parent_path().string()),
        cwd_(work_.path()) {}

  void SetUp() override {
    // The base fixture goes first, as open_windows uses its shell and context_.
    WindowsFixture::SetUp();
    open_windows();
  }

  void TearDown() override {
    // Follow tasks and watchers hold the shell: end them before it goes.
    for (const auto& label : followed_) windows::stop_cursor_follow(label);
    // Waits until no followed label has a handle left, so that the shell is not torn down under a
    // follow task still winding up.
    EXPECT_TRUE(eventually([&] {
      return std::none_of(followed_.begin(), followed_.end(),
                          [](const std::string& l) { return windows::FOLLOW_HANDLES.contains(l); });
    }));
    worktree::WATCHERS.stop_all();
    WindowsFixture::TearDown();
  }

  // Called before each burst as well as in SetUp, since fuzzed calls such as close_window may have
  // closed any of the three. A failed ASSERT leaves only this helper, not the test that called it.
  void open_windows() {
    for (const char* label : {"project-x", "ghost-1"}) {
      if (shell.window_exists(label)) continue;
      shell::WindowOptions options;
      options.label = label;
      ASSERT_TRUE(shell.create_window(options));
    }
    if (!shell.window_exists("main")) {
      ASSERT_TRUE(shell.create_window(context_->main_window));
    }
  }

  // Checks one answer against what the table says of its arguments.
  void check_answer(const Shape& shape, const json& args, const shell::CallAnswer& answer) {
    if (answer.ok) {
      EXPECT_TRUE(json::accept(answer.value)) << "not JSON: " << answer.value;
    } else {
      EXPECT_FALSE(answer.value.empty()) << "empty error text";
    }
    // Joined with the start and a key, this gives the fixed head of an argument error. For
    // pty_write without data, the head names data and pty_write and is followed by "command
    // pty_write missing required key data".
    const std::string prefix_for = std::string("` for command `") + shape.name + "`: ";
    const Expected expected = expected_reading(shape, args);
    switch (expected.outcome) {
      case Expected::Clean:
        // Clean arguments do not promise success: the command may still fail for reasons of its
        // own, but not with an argument error.
        EXPECT_FALSE(answer.value.starts_with("invalid args `")) << answer.value;
        break;
      case Expected::Missing:
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, "invalid args `" + expected.key + prefix_for + "command " + shape.name +
                                    " missing required key " + expected.key);
        break;
      case Expected::Mismatch: {
        EXPECT_FALSE(answer.ok);
        const std::string head = "invalid args `" + expected.key + prefix_for;
        // The reason after the head is left open; it must only be there and must not claim that
        // the key is missing.
        EXPECT_TRUE(answer.value.starts_with(head) && answer.value.size() > head.size() &&
                    answer.value.find("missing required key") == std::string::npos)
            << "expected a mismatch of " << expected.key << ", got: " << answer.value;
        break;
      }
      case Expected::Unknown:
        // A record: its own reader decides; an argument error still names this command.
        if (answer.value.starts_with("invalid args `")) {
          EXPECT_NE(answer.value.find(prefix_for), std::string::npos) << answer.value;
        }
        break;
    }
  }

  db::testing::TempDir home_;
  db::testing::TempDir work_;
  pty::testing::ScopedEnv home_env_;
  // Git does not climb into this folder when it looks for a repository from work_, so it cannot
  // pick up one that happens to lie around the temporary folder.
  pty::testing::ScopedEnv git_ceiling_;
  ScopedCwd cwd_;
  // Labels are taken from the arguments before the call is made, so some may never have had a
  // follow task.
  std::set<std::string> followed_;
};

TEST_F(DispatcherFuzz, MalformedArgumentsAreAnsweredByEveryCommandFromEveryWindow) {
  // The default is fixed, so ordinary runs send the same arguments each time.
  const uint64_t seed = env_number("QUILLPANE_FUZZ_SEED", 20240611);
  const uint64_t rounds = env_number("QUILLPANE_FUZZ_ROUNDS", 30);
  SCOPED_TRACE("QUILLPANE_FUZZ_SEED=" + std::to_string(seed));
  ASSERT_EQ(shapes().size(), 87u);
  Generator gen(seed);

  // Keeps the arguments as sent, since the answer is judged against them later. shape points into
  // the static table, which outlives the burst.
  struct Pending {
    const Shape* shape;
    std::string window;
    json args;
    std::future<shell::CallAnswer> answer;
  };
  size_t calls = 0;
  size_t clean = 0;
  const auto started = std::chrono::steady_clock::now();
  for (uint64_t round = 0; round < rounds; ++round) {
    for (const char* window : kWindows) {
      open_windows();
      std::vector<const Shape*> order;
      for (const auto& s : shapes()) order.push_back(&s);
      // The shuffle has an engine of its own, so it takes no draws from gen. The order depends on
      // seed and round only and is the same for the three windows of a round.
      std::shuffle(order.begin(), order.end(), std::mt19937_64(seed + round));

      // One burst per window: every command at once, answered in any order.
      std::vector<Pending> burst;
      for (const Shape* shape : order) {
        // As the page's call arrives: parsed from its JSON text.
        json args = json::parse(gen.arguments(*shape).dump());
        // The arguments have been drawn by now, so skipping the call does not shift those of the
        // next one.
        if (kNotRunWithCleanArgs.count(shape->name) &&
            expected_reading(*shape, args).outcome == Expected::Clean)
          continue;
        // Noted before the call, so that TearDown can stop the follow even when the test ends
        // early.
        if (std::string_view(shape->name) == "start_cursor_follow" && args.is_object() &&
            args.contains("windowLabel") && args["windowLabel"].is_string())
          followed_.insert(args["windowLabel"].get<std::string>());
        // Sent before the next line moves args away.
        auto future = shell.invoke(window, shape->name, args);
        burst.push_back({shape, window, std::move(args), std::move(future)});
      }
      for (auto& p : burst) {
        // The last argument of dump() escapes non-ASCII characters, which keeps odd input readable
        // in the failure text.
        SCOPED_TRACE("round " + std::to_string(round) + ", " + p.shape->name + " from " + p.window +
                     " with " + p.args.dump(-1, ' ', true));
        // Has to come before get(), which would block without limit on a call that is never
        // answered.
        ASSERT_TRUE(shell.wait(p.answer, std::chrono::seconds(15))) << "no answer in time";
        check_answer(*p.shape, p.args, p.answer.get());
        ++calls;
        clean += expected_reading(*p.shape, p.args).outcome == Expected::Clean;
      }
      // The burst is checked to its end first, so its failures are reported together; later bursts
      // would mostly repeat them.
      if (HasFailure()) return;
      shell.clear_events();
    }
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() /
      1000.0;
  std::printf("%zu calls, %zu with arguments that read cleanly, in %.1f s\n", calls, clean, seconds);

  // Whatever the fuzz stored can still be read back whole.
  for (const char* command : {"list_projects", "list_groups", "notes_get_config", "get_settings", "get_workspaces",
                              "get_custom_themes", "registry_get_global_tab_order"}) {
    auto answer = call("main", command);
    EXPECT_TRUE(answer.ok && json::accept(answer.value)) << command << ": " << answer.value;
  }
}

TEST_F(DispatcherFuzz, EveryTableNameIsServedAndNearMissesAreNotFound) {
  std::set<std::string> names;
  for (const auto& s : shapes()) names.insert(s.name);
  // The set drops repeated names, so together with the table size checked in the other test this
  // shows that no name occurs twice.
  ASSERT_EQ(names.size(), 87u);
  for (const auto& shape : shapes()) {
    const std::string name = shape.name;
    // Without arguments every command of the left-out list stops at its first key.
    if (kNotRunWithCleanArgs.count(name)) {
      // The call below really runs with an empty object. If such a row had only optional keys
      // left, this stops the test before the command could act on the machine.
      ASSERT_NE(expected_reading(shape, json::object()).outcome, Expected::Clean) << name;
    }
    auto served = call("ghost-1", name, json::object());
    // Other errors are fine here, as most commands lack their required keys; only an unknown name
    // is a failure.
    EXPECT_NE(served.value, "Command " + name + " not found") << name;
    EXPECT_EQ(served.value.find("not available in this build"), std::string::npos) << name << ": " << served.value;

    std::string upper = name;
    // toupper is undefined for negative values, hence the unsigned parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // For js_log these are "JS_LOG", "js_log ", " js_log", "js_lo" and "js_log" with a line break,
    // so a lookup that ignores case, trims or matches prefixes would be caught.
    for (const std::string& near : {upper, name + " ", " " + name, name.substr(0, name.size() - 1), name + "\n"}) {
      // A variant that is itself a command of the table would rightly be served.
      if (names.count(near)) continue;
      auto answer = call("main", near, {{"sessionId", "s"}});
      EXPECT_FALSE(answer.ok) << near;
      EXPECT_EQ(answer.value, "Command " + near + " not found");
    }
  }
}

}  // namespace
}  // namespace quillpane::dispatcher
