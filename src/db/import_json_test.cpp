/*
 * Exercises the import of legacy JSON files into the migrated tables, by two routes. Most tests
 * copy a fixture folder into a temporary directory and open the database there, so the import runs
 * as part of opening and only its effect on the tables can be seen. The others open a database
 * with an import step that does nothing and then call import_json_inner themselves, which gives
 * them its error text. Expected rows are compared as text, so key order and spacing inside stored
 * JSON matter.
 */
#include "db/import_json.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "db/database.hpp"
#include "db/test_support.hpp"

namespace quillpane::db {
namespace {

namespace fs = std::filesystem;
using testing::query_joined;
using testing::query_rows;
using testing::TempDir;

// Starts from the source path recorded in __FILE__, so fixtures are read from the source tree and
// need not be copied beside the test binary. The tree must still be reachable when the tests run.
fs::path legacy(const char* name) { return fs::path(__FILE__).parent_path() / "testdata" / "legacy" / name; }

// A first run over a data folder holding the given legacy files.
Connection first_run(const TempDir& dir, const char* fixture) {
  // Has to come before open_database, because the import happens during opening. A null fixture
  // leaves the folder empty.
  if (fixture) fs::copy(legacy(fixture), dir.path());
  auto opened = open_database(dir.path());
  // ASSERT macros cannot be used in a function that returns a value; GoogleTest reports the
  // exception as a failure of the calling test.
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(opened).value();
}

TEST(LegacyImport, EveryFileLandsInItsTables) {
  TempDir dir;
  auto db = first_run(dir, "full");
  // In the p2 row the upper-case NULL is an SQL null, while the lower-case null is JSON text in
  // layout, a column declared NOT NULL.
  EXPECT_EQ(query_rows(db, "SELECT id, name, root_path, terminal_mode, native_terminal, layout, color, group_id, "
                           "is_temporary, sort_order, extra, created_at, updated_at, starred FROM projects ORDER BY id"),
            (std::vector<std::string>{
                R"(p1|Alpha|/a|native|iterm|{"root":{"id":"x"},"version":1}|#f00|g1|1|0|{"badge":{"a":1,"b":2},"icon":"rocket"}|c|u|1)",
                "p2|Beta|/b|embedded|NULL|null|NULL|NULL|0|1|{}|c|u|0"}));
  EXPECT_EQ(query_rows(db, "SELECT id, owner_type, owner_id, content, attachments, category_values, starred, sort_order "
                           "FROM notes ORDER BY id"),
            (std::vector<std::string>{
                "gn1|group|g1|group note|[]|{}|0|0",
                R"(pn1|project|p1|hello|[{"addedAt":"t","fileName":"f","filePath":"/f","id":"a","mimeType":"m"}]|{"type":"bug"}|1|0)",
                "un1|unassigned|NULL|loose|[]|{}|0|0"}));
  // In SQLite || yields NULL as soon as one operand is NULL, so the nullable label can be joined
  // in only because this row has one.
  EXPECT_EQ(query_joined(db, "SELECT id || '|' || project_id || '|' || port || '|' || label FROM pinned_servers"),
            "s1|p1|3000|web");
  EXPECT_EQ(query_joined(db, "SELECT id || '|' || extra || '|' || sort_order FROM groups"), R"(g1|{"collapsed":true}|0)");

  // Seeded categories and values stay as they were; new ones come in.
  EXPECT_EQ(query_joined(db, "SELECT id || ':' || name || ':' || sort_order FROM note_categories ORDER BY rowid"),
            "priority:Priority:0,type:Type:1,area:Area:1");
  EXPECT_EQ(query_joined(db, "SELECT label FROM note_category_values WHERE id = 'high'"), "High");
  // The empty field in the second row is color, a NOT NULL column that therefore holds an empty
  // string; icon and short_text may be null and are.
  EXPECT_EQ(query_rows(db, "SELECT id, category_id, label, color, icon, short_text, sort_order FROM note_category_values "
                           "WHERE category_id = 'area' ORDER BY sort_order"),
            (std::vector<std::string>{"ui|area|UI|#123|eye|U|0", "db|area|DB||NULL|NULL|1"}));
  // The table has no sort column, so the pinning order survives only as insertion order, read back
  // through rowid. Sorting by id would give p1 first.
  EXPECT_EQ(query_joined(db, "SELECT project_id FROM note_pinned_projects ORDER BY rowid"), "p2,p1");
  EXPECT_EQ(query_joined(db, "SELECT category_id || '=' || value_id FROM active_category_filters"), "area=ui");
  // Values are stored as JSON text, which is why the strings keep their quotes and the number has
  // none.
  EXPECT_EQ(query_rows(db, "SELECT key || '=' || value FROM note_config ORDER BY key"),
            (std::vector<std::string>{"minColumnWidth=280", R"(sortBy="updatedAt")", R"(sortDirection="asc")"}));

  EXPECT_EQ(query_joined(db, "SELECT data FROM settings"), R"(["an","array"])");
  EXPECT_EQ(query_joined(db, "SELECT data FROM workspaces"),
            R"({"activeWorkspaceId":"w","workspaces":[{"id":"w","isActive":true,"projectId":"p1"}]})");
  EXPECT_EQ(query_joined(db, "SELECT data FROM custom_themes"), R"([{"id":"mine","name":"Mine"}])");
  // The legacy files are only read.
  EXPECT_TRUE(fs::exists(dir.path() / "projects.json"));
}

TEST(LegacyImport, NoFilesImportNothing) {
  TempDir dir;
  auto db = first_run(dir, nullptr);
  // Counts cannot be negative, so a sum of 0 proves that all four tables are empty.
  EXPECT_EQ(query_joined(db, "SELECT (SELECT COUNT(*) FROM projects) + (SELECT COUNT(*) FROM notes) + "
                             "(SELECT COUNT(*) FROM settings) + (SELECT COUNT(*) FROM note_config)"),
            "0");
  // The seven are the three priority values and four type values seeded by migration 2, which need
  // no legacy file.
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM note_category_values"), "7");
}

// A migrated database in its own folder, for calling the import directly.
Connection migrated(const TempDir& dir) {
  // The import step passed here only reports success, so the tables hold nothing but the seeds
  // when the test makes its own call.
  auto opened = open_database(dir.path() / "db", MIGRATIONS,
                              [](const fs::path&, Connection&) { return Status{}; });
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(opened).value();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the import reads it.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(LegacyImport, AFailureRollsBackEveryFileAndStartUpGoesOn) {
  TempDir dir;
  // first_run throws when opening fails, so getting a connection back already shows that the
  // failed import did not stop start-up.
  auto db = first_run(dir, "not_an_array");
  EXPECT_EQ(query_joined(db, "SELECT (SELECT COUNT(*) FROM projects) + (SELECT COUNT(*) FROM settings)"), "0");
  // The seeds survive because each migration was committed in its own transaction before the
  // import began.
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM note_category_values"), "7");

  // Opening the database hides the import's error, so a second database is used to call the import
  // directly and check the text.
  TempDir other;
  auto direct = migrated(other);
  fs::copy(legacy("not_an_array"), other.path());
  auto imported = import_json_inner(other.path(), direct);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error(), "projects.json is not an array");
}

TEST(LegacyImport, WrongShapesEndTheImportWithTheirTexts) {
  struct Case {
    const char* file;
    const char* text;
    const char* error;
  } cases[] = {
      {"projects.json", "[1]", "project entry is not an object"},
      {"projects.json", R"([{"id":"p","pinnedServers":["x"]}])", "pinned server is not an object"},
      {"projects.json", R"([{"id":"p","notes":[null]}])", "note is not an object"},
      {"groups.json", R"({"id":"g"})", "groups.json is not an array"},
      {"groups.json", R"([[]])", "group entry is not an object"},
      {"notes_config.json", "[]", "notes_config.json is not an object"},
      {"notes_config.json", R"({"categories":["c"]})", "category is not an object"},
      {"notes_config.json", R"({"categories":[{"id":"c","values":[1]}]})", "category value is not an object"},
      {"notes_config.json", R"({"unassignedNotes":[true]})", "note is not an object"},
  };
  // A new folder and database for each case keep rows and files of one case from affecting the
  // next.
  for (const auto& c : cases) {
    TempDir dir;
    auto db = migrated(dir);
    write(dir.path() / c.file, c.text);
    auto imported = import_json_inner(dir.path(), db);
    ASSERT_FALSE(imported) << c.text;
    EXPECT_EQ(imported.error(), c.error);
  }
}

TEST(LegacyImport, OldValuesTakeTheirDefaults) {
  TempDir dir;
  auto db = first_run(dir, "edge_cases");
  // The first of two equal ids wins; the second's notes still come in.
  EXPECT_EQ(query_rows(db, "SELECT id, name, terminal_mode, layout, is_temporary, sort_order, starred, extra "
                           "FROM projects ORDER BY sort_order"),
            (std::vector<std::string>{"dup|First|embedded|{}|0|0|0|{}", "||embedded|{}|0|2|0|{}"}));
  // The note belongs to the entry whose project row was dropped; its owner_id still matches the
  // surviving project because both share the id.
  EXPECT_EQ(query_joined(db, "SELECT id || '@' || owner_id FROM notes"), "second-note@dup");
  // Only a JSON integer from 0 to 65535 is a port; a truncated wide value never is.
  EXPECT_EQ(query_joined(db, "SELECT id || '=' || port FROM pinned_servers ORDER BY rowid"),
            "ok=8080,text=0,negative=0,too-big=0,wraps=0,fraction=0");
}

TEST(LegacyImport, UnreadableFilesArePassedOver) {
  TempDir dir;
  auto db = first_run(dir, "unreadable");
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM groups"), "0");
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM settings"), "0");
  // Migrations put no row in workspaces, so this one was written by the import even though groups
  // and settings stayed empty.
  EXPECT_EQ(query_joined(db, "SELECT data FROM workspaces"), R"({"activeWorkspaceId":null,"workspaces":[]})");

  EXPECT_FALSE(read_json_file(dir.path() / "absent.json"));
  // A directory exists under the name but cannot be read as a file, which is a different path from
  // the absent file above with the same empty result.
  fs::create_directory(dir.path() / "folder.json");
  EXPECT_FALSE(read_json_file(dir.path() / "folder.json"));
}

}  // namespace
}  // namespace quillpane::db
