/*
 * Drives the store's commands as a page would, by name and with JSON arguments, through an
 * in-memory shell over a temporary store. The fixture builds the context and the app, installs the
 * full command table, and offers call, which waits for the answer. Tests compare exact answer text
 * where wire format matters, and query the database directly where the stored rows matter. The
 * last test skips call and fires its saves without waiting, because the order of overlapping calls
 * is what it checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <vector>

#include "commands/command_table.hpp"
#include "config/store_test_support.hpp"
#include "lib/context/context.hpp"
#include "lib/startup.hpp"
#include "shell/memory/memory_shell.hpp"

namespace quillpane::commands {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using shell::CallAnswer;

class StoreCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app needs the context and the handlers need the app, so the order is fixed. A failed
    // assertion here makes GoogleTest skip the test body, which would otherwise use null pointers.
    auto built = context::build();
    ASSERT_TRUE(built) << built.error();
    context_ = std::make_unique<context::Context>(std::move(built).value());
    app_ = std::make_unique<App>(App{shell_, *context_});
    startup::install_handlers(*app_, commands::table());
  }

  CallAnswer call(const std::string& command, json args = json::object()) {
    // Waiting here means that consecutive uses of call never overlap, so a later call sees what an
    // earlier one stored.
    auto answer = shell_.invoke("main", command, std::move(args));
    EXPECT_TRUE(shell_.wait(answer)) << command;
    return answer.get();
  }

  // Declaration order matters: the shell takes its directory from store_, and the app is built
  // from the shell and the context. Destruction runs the other way, so the temporary store goes
  // last.
  config::testing::TempStore store_;
  shell::MemoryShell shell_{store_.dir()};
  std::unique_ptr<context::Context> context_;
  std::unique_ptr<App> app_;
};

// A project with just enough fields to be accepted. Keys in more are added or replace whole
// top-level values: {"name": "v3"} replaces "P", and {"terminalMode": "tmux"} makes the record
// invalid in that one field.
json project(const std::string& id, json more = json::object()) {
  json value = {{"id", id},          {"name", "P"},     {"rootPath", "/p"}, {"terminalMode", "embedded"},
                {"layout", json::object()}, {"createdAt", "c"}, {"updatedAt", "u"}};
  value.update(more);
  return value;
}

TEST_F(StoreCommands, SavedProjectsListWithTheirWireKeysInOrder) {
  auto saved = call("save_project", {{"config", project("p", {{"zz", 1}, {"aa", {{"y", 2}, {"x", 1}}}, {"color", "#fff"}})}});
  ASSERT_TRUE(saved.ok) << saved.value;
  // A save has no value to return, so success is answered as JSON null.
  EXPECT_EQ(saved.value, "null");
  auto listed = call("list_projects");
  ASSERT_TRUE(listed.ok) << listed.value;
  // Known fields come first in a fixed order, with starred, notes and pinnedServers filled in
  // although they were not sent. The unknown keys aa and zz survive at the end, sorted at both
  // levels: y was sent before x but comes back after it.
  EXPECT_EQ(listed.value,
            R"([{"id":"p","name":"P","rootPath":"/p","terminalMode":"embedded","layout":{},"createdAt":"c","updatedAt":"u",)"
            R"("color":"#fff","starred":false,"notes":[],"pinnedServers":[],"aa":{"x":1,"y":2},"zz":1}])");
  EXPECT_TRUE(call("delete_project", {{"id", "p"}}).ok);
  EXPECT_EQ(call("list_projects").value, "[]");
}

TEST_F(StoreCommands, InvalidRecordsAreRefusedBeforeTheStoreIsTouched) {
  // Each case breaks a single thing, so the message shows which check refused it. In the nested
  // braces, a list of pairs that start with a string becomes an object, and one more layer around
  // it makes an array of one. The port 70000 is above the u16 limit of 65535. The window's x is
  // optional, yet a value of the wrong type is refused and not taken as absent.
  struct Case {
    const char* command;
    json args;
    const char* error;
  } cases[] = {
      {"save_project",
       {{"config", project("p", {{"pinnedServers", {{{"id", "s"}, {"url", "u"}, {"hostname", "h"}, {"port", 70000}, {"pinnedAt", "t"}}}}})}},
       "invalid args `config` for command `save_project`: invalid value: integer `70000`, expected u16"},
      {"save_project", {{"config", project("p", {{"terminalMode", "tmux"}})}},
       "invalid args `config` for command `save_project`: unknown variant `tmux`, expected `embedded` or `native`"},
      {"save_project", {{"config", project("p", {{"nativeTerminal", "kitty"}})}},
       "invalid args `config` for command `save_project`: unknown variant `kitty`, expected `iterm` or `terminal`"},
      {"save_project", {{"config", json{{"id", "p"}}}},
       "invalid args `config` for command `save_project`: missing field `name`"},
      {"save_project", {{"config", "p"}},
       "invalid args `config` for command `save_project`: invalid type: string \"p\", expected struct ProjectConfig"},
      {"save_project", json::object(),
       "invalid args `config` for command `save_project`: command save_project missing required key config"},
      {"save_projects_order", {{"projects", {project("a"), 5}}},
       "invalid args `projects` for command `save_projects_order`: invalid type: integer `5`, expected struct ProjectConfig"},
      {"save_group", {{"group", {{"id", "g"}, {"name", "G"}, {"createdAt", "c"}}}},
       "invalid args `group` for command `save_group`: missing field `updatedAt`"},
      {"save_settings", {{"settings", {{"terminalFontSize", 13.5}}}},
       "invalid args `settings` for command `save_settings`: invalid type: floating point `13.5`, expected u32"},
      {"save_workspaces", {{"data", {{"workspaces", {{{"id", "w"}, {"isActive", true}}}}}}},
       "invalid args `data` for command `save_workspaces`: missing field `projectId`"},
      {"save_custom_themes", json::object(),
       "invalid args `themes` for command `save_custom_themes`: command save_custom_themes missing required key themes"},
      {"save_window_session",
       {{"windowLabel", "main"}, {"windowType", "main"}, {"projectIds", json::array()}, {"x", 120.7}, {"width", 1}, {"height", 1},
        {"isMaximized", false}},
       "invalid args `x` for command `save_window_session`: invalid type: floating point `120.7`, expected i32"},
      {"notes_save_config", {{"config", {{"categories", {{{"id", "c"}, {"name", "C"}}}}}}},
       "invalid args `config` for command `notes_save_config`: missing field `createdAt`"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.value, c.error);
  }
  // Counts cannot be negative, so a sum of 0 proves that all six tables are empty after every
  // refused call.
  EXPECT_EQ(store_.joined("SELECT (SELECT COUNT(*) FROM projects) + (SELECT COUNT(*) FROM groups) + "
                          "(SELECT COUNT(*) FROM settings) + (SELECT COUNT(*) FROM workspaces) + "
                          "(SELECT COUNT(*) FROM custom_themes) + (SELECT COUNT(*) FROM window_sessions)"),
            "0");
}

TEST_F(StoreCommands, ImageBytesOutOfRangeWriteNoFile) {
  // 255 is the largest byte, so 256 is the first value out of range. The missing directory below
  // shows that the refusal came before any file work.
  auto refused = call("notes_save_image", {{"data", {0, 255, 256}}, {"mimeType", "image/png"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "invalid args `data` for command `notes_save_image`: invalid value: integer `256`, expected u8");
  EXPECT_FALSE(std::filesystem::exists(store_.dir() / "note-images"));

  auto saved = call("notes_save_image", {{"data", {0, 255}}, {"mimeType", "image/png"}});
  ASSERT_TRUE(saved.ok) << saved.value;
  // The answer is the path of the stored file as a JSON string. Two input bytes must give a file
  // of size 2, so the numbers are written as raw bytes and not as text.
  const std::filesystem::path path = saved.json().get<std::string>();
  EXPECT_EQ(path.parent_path(), store_.dir() / "note-images");
  EXPECT_EQ(std::filesystem::file_size(path), 2u);

  auto copied = call("notes_copy_image", {{"sourcePath", path.string()}});
  ASSERT_TRUE(copied.ok) << copied.value;
  // The copy is given no MIME type, so its extension has to come from the source file.
  EXPECT_EQ(std::filesystem::path(copied.json().get<std::string>()).extension(), ".png");
}

TEST_F(StoreCommands, DocumentsAnswerTheirDefaultsAndRoundTrip) {
  // Nothing has been saved yet, so these answers are the defaults.
  EXPECT_EQ(call("get_custom_themes").value, "[]");
  EXPECT_EQ(call("get_workspaces").value, R"({"workspaces":[],"activeWorkspaceId":null})");
  EXPECT_EQ(call("get_settings").json()["keybindings"], json::object());

  // A null that was saved is different from nothing saved: the answer changes from [] to null.
  EXPECT_TRUE(call("save_custom_themes", {{"themes", nullptr}}).ok);
  EXPECT_EQ(call("get_custom_themes").value, "null");
  // Unlike extra project keys, the unknown minimalMode is dropped. The default {} for keybindings
  // applies only while no settings are stored; once a document without that key is saved, it reads
  // back as null.
  EXPECT_TRUE(call("save_settings", {{"settings", {{"theme", "nord"}, {"minimalMode", true}}}}).ok);
  auto settings = call("get_settings").json();
  EXPECT_EQ(settings["theme"], "nord");
  EXPECT_FALSE(settings.contains("minimalMode"));
  EXPECT_TRUE(settings["keybindings"].is_null());

  EXPECT_TRUE(call("save_window_session", {{"windowLabel", "project-a"}, {"windowType", "dedicated"},
                                           {"projectIds", {"p"}}, {"activeProjectId", nullptr}, {"x", -10},
                                           {"width", 800}, {"height", 600}, {"isMaximized", true}})
                  .ok);
  // In SQL, joining text with NULL gives NULL, so COALESCE stands in for the y that was not sent.
  // The negative x must survive, and the project ids are stored as JSON text in one column.
  EXPECT_EQ(store_.joined("SELECT window_label || '|' || project_ids || '|' || x || '|' || COALESCE(y, 'none') || '|' || "
                          "is_maximized FROM window_sessions"),
            R"(project-a|["p"]|-10|none|1)");
  EXPECT_TRUE(call("delete_window_session", {{"windowLabel", "project-a"}}).ok);
  EXPECT_EQ(store_.joined("SELECT COUNT(*) FROM window_sessions"), "0");

  auto board = call("notes_get_config").json();
  EXPECT_EQ(board["categories"].size(), 2u);
  // Saving replaces the whole document: the two default categories are gone, and fields that were
  // not sent read back as empty or null.
  EXPECT_TRUE(call("notes_save_config", {{"config", {{"sortBy", "manual"}}}}).ok);
  EXPECT_EQ(call("notes_get_config").value,
            R"({"pinnedProjectIds":[],"minColumnWidth":null,"unassignedNotes":[],"categories":[],)"
            R"("activeCategoryFilters":{},"sortBy":"manual","sortDirection":null,"showCategoryFilters":null})");
}

TEST_F(StoreCommands, UnawaitedCallsTakeEffectInCallOrder) {
  // A page that fires saves without awaiting them gets the last one stored.
  std::vector<std::future<CallAnswer>> pending;
  // Each round saves the same project id and the same group id, so only the names change. Mixing
  // two kinds of record also checks that they share an order.
  for (int i = 0; i < 60; ++i) {
    pending.push_back(shell_.invoke("main", "save_project", {{"config", project("p", {{"name", "v" + std::to_string(i)}})}}));
    pending.push_back(shell_.invoke("main", "save_group", {{"group", {{"id", "g"}, {"name", "v" + std::to_string(i)},
                                                                      {"createdAt", "c"}, {"updatedAt", "u"}}}}));
  }
  // Queued before any save has been waited for, so it must run after all 120 saves to see the name
  // of the last round, v59.
  auto listed = shell_.invoke("main", "list_projects");
  for (auto& answer : pending) {
    ASSERT_TRUE(shell_.wait(answer));
    EXPECT_TRUE(answer.get().ok);
  }
  ASSERT_TRUE(shell_.wait(listed));
  EXPECT_EQ(listed.get().json()[0]["name"], "v59");
  EXPECT_EQ(store_.joined("SELECT name FROM groups"), "v59");
}

}  // namespace
}  // namespace quillpane::commands
