/*
 * Checks the migration list, the schema it builds, upgrades from older states, failure handling,
 * the seed guards and the foreign keys. Older databases are made by opening a store with only the
 * first entries of MIGRATIONS, closing it, and opening the same folder again with the full list.
 * The legacy import is replaced by a step that does nothing, so the rows seen come from migrations
 * or from the test itself. Expected schemas and version lists are written out by hand, so a new
 * migration has to be added to them as well.
 */
#include "db/migrations.hpp"

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "db/database.hpp"
#include "db/test_support.hpp"

namespace quillpane::db {
namespace {

using testing::exec_or_throw;
using testing::open_or_throw;
using testing::query_joined;
using testing::query_rows;
using testing::TempDir;

Status no_import(const std::filesystem::path&, Connection&) { return {}; }

// Passing a prefix such as MIGRATIONS.first(3) produces a database as it stood at that version.
// Calling it again on the same folder with the default list performs the upgrade.
Connection open_store(const std::filesystem::path& dir,
                      std::span<const Migration> migrations = MIGRATIONS) {
  auto connection = open_database(dir, migrations, no_import);
  if (!connection) throw std::runtime_error(connection.error());
  return std::move(connection).value();
}

// Reads what was committed to the database, not the list that was passed in, so it also shows
// where a failed run stopped.
std::string applied_versions(Connection& connection) {
  return query_joined(connection, "SELECT version FROM _schema_version ORDER BY version");
}

// The literal list catches a version that is renumbered, reordered or dropped, which databases
// already in use could not follow. The jump from 3 to 6 is part of the expectation.
TEST(MigrationList, HasTheReleasedVersionsInOrder) {
  std::vector<uint32_t> versions;
  for (const auto& migration : MIGRATIONS) versions.push_back(migration.version);
  EXPECT_EQ(versions, (std::vector<uint32_t>{1, 2, 3, 6, 7, 8}));
}

// Columns added by ALTER TABLE go to the end of a table, so starred follows updated_at, and in
// worktrees sort_order (version 8) follows starred (version 7). Two entries look odd but are
// right: a TEXT primary key reports notnull 0, because SQLite does not imply NOT NULL for it, and
// the pk values 1 and 2 in active_category_filters are positions within the composite key.
TEST(MigrationSchema, MatchesTheCompleteSchemaColumnByColumn) {
  TempDir dir;
  auto db = open_store(dir.path());

  // name|type|notnull|default|pk, in table order, as PRAGMA table_info reports them.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"_schema_version", {"version|INTEGER|0|NULL|1", "applied_at|TEXT|1|NULL|0"}},
      {"projects",
       {"id|TEXT|0|NULL|1", "name|TEXT|1|NULL|0", "root_path|TEXT|1|NULL|0",
        "terminal_mode|TEXT|1|'embedded'|0", "native_terminal|TEXT|0|NULL|0",
        "layout|TEXT|1|'{}'|0", "color|TEXT|0|NULL|0", "group_id|TEXT|0|NULL|0",
        "is_temporary|INTEGER|1|0|0", "sort_order|INTEGER|1|0|0", "extra|TEXT|1|'{}'|0",
        "created_at|TEXT|1|NULL|0", "updated_at|TEXT|1|NULL|0", "starred|INTEGER|1|0|0"}},
      {"groups",
       {"id|TEXT|0|NULL|1", "name|TEXT|1|NULL|0", "color|TEXT|0|NULL|0",
        "sort_order|INTEGER|1|0|0", "extra|TEXT|1|'{}'|0", "created_at|TEXT|1|NULL|0",
        "updated_at|TEXT|1|NULL|0"}},
      {"notes",
       {"id|TEXT|0|NULL|1", "owner_type|TEXT|1|NULL|0", "owner_id|TEXT|0|NULL|0",
        "content|TEXT|1|''|0", "attachments|TEXT|1|'[]'|0", "category_values|TEXT|1|'{}'|0",
        "sort_order|INTEGER|1|0|0", "created_at|TEXT|1|NULL|0", "updated_at|TEXT|1|NULL|0",
        "starred|INTEGER|1|0|0"}},
      {"pinned_servers",
       {"id|TEXT|0|NULL|1", "project_id|TEXT|1|NULL|0", "url|TEXT|1|NULL|0",
        "hostname|TEXT|1|NULL|0", "port|INTEGER|1|NULL|0", "label|TEXT|0|NULL|0",
        "pinned_at|TEXT|1|NULL|0"}},
      {"note_categories",
       {"id|TEXT|0|NULL|1", "name|TEXT|1|NULL|0", "sort_order|INTEGER|1|0|0",
        "created_at|TEXT|1|NULL|0"}},
      {"note_category_values",
       {"id|TEXT|0|NULL|1", "category_id|TEXT|1|NULL|0", "label|TEXT|1|NULL|0",
        "color|TEXT|1|NULL|0", "icon|TEXT|0|NULL|0", "short_text|TEXT|0|NULL|0",
        "sort_order|INTEGER|1|0|0"}},
      {"note_pinned_projects", {"project_id|TEXT|0|NULL|1"}},
      {"active_category_filters", {"category_id|TEXT|1|NULL|1", "value_id|TEXT|1|NULL|2"}},
      {"note_config", {"key|TEXT|0|NULL|1", "value|TEXT|1|NULL|0"}},
      {"settings", {"id|INTEGER|0|NULL|1", "data|TEXT|1|'{}'|0"}},
      {"workspaces", {"id|INTEGER|0|NULL|1", "data|TEXT|1|'{}'|0"}},
      {"custom_themes", {"id|INTEGER|0|NULL|1", "data|TEXT|1|'[]'|0"}},
      {"window_sessions",
       {"window_label|TEXT|0|NULL|1", "window_type|TEXT|1|'main'|0",
        "project_ids|TEXT|1|'[]'|0", "active_project_id|TEXT|0|NULL|0", "x|INTEGER|0|NULL|0",
        "y|INTEGER|0|NULL|0", "width|INTEGER|1|1200|0", "height|INTEGER|1|800|0",
        "is_maximized|INTEGER|1|0|0"}},
      {"worktrees",
       {"id|TEXT|0|NULL|1", "project_id|TEXT|1|NULL|0", "branch_name|TEXT|1|NULL|0",
        "path|TEXT|1|NULL|0", "layout|TEXT|0|NULL|0", "created_at|TEXT|1|NULL|0",
        "updated_at|TEXT|1|NULL|0", "starred|INTEGER|1|0|0", "sort_order|INTEGER|1|0|0"}},
  };
  // A table that is not listed here is expected to have no foreign key at all; the loop compares
  // it with an empty string.
  const std::map<std::string, std::string> expected_foreign_keys = {
      {"pinned_servers", "project_id>projects.id CASCADE"},
      {"note_category_values", "category_id>note_categories.id CASCADE"},
      {"worktrees", "project_id>projects.id CASCADE"},
  };

  // An underscore is a wildcard in LIKE, so it is escaped to match only names that start with
  // sqlite_. The same filter further down hides the indexes SQLite creates by itself for TEXT
  // primary keys.
  auto tables = query_rows(
      db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  // The loop visits expected tables only, so this count is what catches a table nobody listed.
  EXPECT_EQ(tables.size(), expected.size());
  for (const auto& [table, columns] : expected) {
    SCOPED_TRACE(table);
    // notnull is quoted because SQLite also reads it as an operator. COALESCE makes a missing
    // default print as NULL; a default is reported as its SQL text, so the string default keeps
    // its quotes, as in 'embedded'.
    EXPECT_EQ(query_rows(db, "SELECT name, type, \"notnull\", COALESCE(dflt_value, 'NULL'), pk "
                             "FROM pragma_table_info('" + table + "') ORDER BY cid"),
              columns);
    auto fk = expected_foreign_keys.find(table);
    // from, table and to are SQL keywords and have to be quoted to be read as column names.
    EXPECT_EQ(query_joined(db, "SELECT \"from\" || '>' || \"table\" || '.' || \"to\" || ' ' || on_delete "
                               "FROM pragma_foreign_key_list('" + table + "')"),
              fk == expected_foreign_keys.end() ? "" : fk->second);
  }
  // One explicit index; no triggers or views.
  EXPECT_EQ(query_joined(db, "SELECT type || ':' || name || ':' || tbl_name FROM sqlite_master "
                             "WHERE type <> 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
            "index:idx_worktrees_project_id:worktrees");
  EXPECT_EQ(query_joined(db, "SELECT name FROM pragma_index_info('idx_worktrees_project_id')"),
            "project_id");
}

TEST(MigrationSchema, CheckConstraintsRefuseOutOfRangeRows) {
  TempDir dir;
  auto db = open_store(dir.path());
  // Each statement supplies every column that is required and breaks one rule only, so the CHECK
  // is the only constraint that can refuse it.
  for (const char* sql : {
           "INSERT INTO notes (id, owner_type, created_at, updated_at) VALUES ('n', 'window', 't', 't')",
           "INSERT INTO settings (id, data) VALUES (2, '{}')",
           "INSERT INTO workspaces (id, data) VALUES (2, '{}')",
           "INSERT INTO custom_themes (id, data) VALUES (2, '[]')",
       }) {
    SCOPED_TRACE(sql);
    // Only the start is compared, since SQLite appends the constraint's name or expression to the
    // message.
    EXPECT_TRUE(db.execute_batch(sql).error().starts_with("CHECK constraint failed"));
  }
  // The counterpart that must pass: an unassigned note is accepted with owner_id left null.
  exec_or_throw(db, "INSERT INTO notes (id, owner_type, created_at, updated_at) "
                    "VALUES ('u', 'unassigned', 't', 't')");
}

TEST(MigrationUpgrade, DatabaseAtVersion3GetsWorktreesAndStarredColumns) {
  TempDir dir;
  {
    // The inner scope closes this connection before the folder is opened again for the upgrade.
    auto db = open_store(dir.path(), MIGRATIONS.first(3));
    ASSERT_EQ(applied_versions(db), "1,2,3");
    // These rows are written before the starred columns exist, so the later checks show that the
    // ALTER statements give old rows a value too.
    exec_or_throw(db, R"sql(
      INSERT INTO projects (id, name, root_path, created_at, updated_at) VALUES ('p', 'P', '/p', 't', 't');
      INSERT INTO notes (id, owner_type, owner_id, created_at, updated_at) VALUES ('n', 'project', 'p', 't', 't');
    )sql");
  }
  auto db = open_store(dir.path());
  EXPECT_EQ(applied_versions(db), "1,2,3,6,7,8");
  EXPECT_EQ(query_joined(db, "SELECT starred FROM projects"), "0");
  EXPECT_EQ(query_joined(db, "SELECT starred FROM notes"), "0");
  exec_or_throw(db, "INSERT INTO worktrees (id, project_id, branch_name, path, created_at, updated_at) "
                    "VALUES ('w', 'p', 'b', '/w', 't', 't')");
  EXPECT_EQ(query_joined(db, "SELECT starred || '/' || sort_order FROM worktrees"), "0/0");
}

TEST(MigrationUpgrade, RecordedVersions4And5StillTake6To8) {
  TempDir dir;
  {
    auto db = open_store(dir.path(), MIGRATIONS.first(3));
    // The largest recorded version becomes 5, which is still below 6, so the three later
    // migrations must run. The applied_at text is a placeholder; only the version is read back.
    exec_or_throw(db, "INSERT INTO _schema_version VALUES (4, 'x'), (5, 'x');");
  }
  auto db = open_store(dir.path());
  EXPECT_EQ(applied_versions(db), "1,2,3,4,5,6,7,8");
  // Nine columns are the seven from version 6 plus starred from 7 and sort_order from 8, so all
  // three took effect.
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM pragma_table_info('worktrees')"), "9");
}

TEST(MigrationUpgrade, CurrentDatabaseRunsNothing) {
  TempDir dir;
  { auto db = open_store(dir.path()); }
  // The recorded maximum is 8, so every entry is skipped. Running version 1 again would fail on
  // its first CREATE TABLE and make open_store throw.
  auto db = open_store(dir.path());
  EXPECT_EQ(applied_versions(db), "1,2,3,6,7,8");
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM note_categories"), "2");
}

TEST(MigrationFailure, LeavesThePreviousVersionAndIsRetriedOnTheNextStart) {
  struct Case {
    const char* name;
    const char* sql;
    const char* error;
  };
  // Both batches create table t first, so its absence afterwards proves the rollback. In the first
  // case the batch itself fails. In the second it succeeds but has already inserted version 3, so
  // the failure comes from record_version's own insert hitting the primary key.
  const Case cases[] = {
      {"failing statement", "CREATE TABLE t (x); INSERT INTO missing VALUES (1);",
       "Migration 3 failed: no such table: missing"},
      {"version already recorded", "CREATE TABLE t (x); INSERT INTO _schema_version VALUES (3, 'x');",
       "Failed to record migration version: UNIQUE constraint failed: _schema_version.version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The real first two entries are followed by a version 3 that fails, so there is committed
    // work before the failure.
    const Migration failing[] = {MIGRATIONS[0], MIGRATIONS[1], {3, c.sql}};
    auto failed = open_database(dir.path(), failing, no_import);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.error);
    {
      // Opens the file without running migrations, to see exactly what the failed start left
      // behind.
      auto db = open_or_throw(dir.path() / kDatabaseFileName);
      EXPECT_EQ(applied_versions(db), "1,2");
      EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"), "0");
    }
    // The failed version was never recorded, so the maximum is still 2 and a corrected batch under
    // the same number 3 is picked up.
    const Migration fixed[] = {MIGRATIONS[0], MIGRATIONS[1], {3, "CREATE TABLE t (x);"}};
    auto retried = open_database(dir.path(), fixed, no_import);
    ASSERT_TRUE(retried) << retried.error();
    EXPECT_EQ(applied_versions(*retried), "1,2,3");
  }
}

TEST(MigrationVersion, ReadsTheLargestVersionOrZero) {
  struct Case {
    const char* setup;
    uint32_t expected;
  };
  // The versions 3, 8, 1 are inserted out of order to show that the largest counts, not the last.
  // The next cases sit on the edges of uint32_t: 4294967295 is the highest value returned as it
  // is, while 4294967296 and -1 fall outside the range and give 0.
  const Case cases[] = {
      {"", 0},  // no table at all
      {"CREATE TABLE _schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);", 0},
      {"CREATE TABLE _schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"
       "INSERT INTO _schema_version VALUES (3, 'x'), (8, 'x'), (1, 'x');",
       8},
      {"CREATE TABLE _schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"
       "INSERT INTO _schema_version VALUES (4294967295, 'x');",
       4294967295u},
      {"CREATE TABLE _schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"
       "INSERT INTO _schema_version VALUES (4294967296, 'x');",
       0},
      {"CREATE TABLE _schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"
       "INSERT INTO _schema_version VALUES (-1, 'x');",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    TempDir dir;
    // A bare connection is used because opening through open_database would run migrations and
    // record versions of its own.
    auto db = open_or_throw(dir.path() / "v.db");
    exec_or_throw(db, c.setup);
    EXPECT_EQ(current_schema_version(db), c.expected);
  }
}

// Databases that reached version 1 with note categories of their own.
TEST(MigrationSeeds, GuardsLeaveExistingCategoriesAloneAndNeverFail) {
  struct Case {
    const char* name;
    const char* setup;
    const char* categories;  // id:name, by id
    const char* values;      // id:category:label, by id
  };
  // Traced through the seed guards: with priority alone, its name stays, its three values come in,
  // and type follows with four. Once type exists, the priority values are blocked, but type's own
  // values still arrive if it has none. Any other category, such as work, blocks the priority
  // values and the type category, and without type its values are skipped too. In the last case
  // high and feature are taken, so OR IGNORE passes over them; feature belongs to priority, so
  // type still counts as empty and gets its other three.
  const Case cases[] = {
      {"only priority", "INSERT INTO note_categories VALUES ('priority', 'Mine', 5, 't');",
       "priority:Mine,type:Type",
       "bug:type:Bug,feature:type:Feature,high:priority:High,low:priority:Low,"
       "medium:priority:Medium,refactoring:type:Refactoring,snippet:type:Snippet"},
      {"priority and type without values",
       "INSERT INTO note_categories VALUES ('priority', 'P', 0, 't'), ('type', 'T', 1, 't');",
       "priority:P,type:T",
       "bug:type:Bug,feature:type:Feature,refactoring:type:Refactoring,snippet:type:Snippet"},
      {"priority and a category of its own",
       "INSERT INTO note_categories VALUES ('priority', 'P', 0, 't'), ('work', 'W', 1, 't');",
       "priority:P,work:W", ""},
      {"categories of its own only",
       "INSERT INTO note_categories VALUES ('work', 'W', 0, 't'), ('home', 'H', 1, 't');",
       "home:H,work:W", ""},
      {"type with values of its own",
       "INSERT INTO note_categories VALUES ('type', 'T', 0, 't');"
       "INSERT INTO note_category_values (id, category_id, label, color) VALUES ('chore', 'type', 'Chore', '#000');",
       "type:T", "chore:type:Chore"},
      {"seed value ids already taken",
       "INSERT INTO note_categories VALUES ('priority', 'P', 0, 't');"
       "INSERT INTO note_category_values (id, category_id, label, color) VALUES"
       " ('high', 'priority', 'Urgent', '#000'), ('feature', 'priority', 'Feat', '#000');",
       "priority:P,type:Type",
       "bug:type:Bug,feature:priority:Feat,high:priority:Urgent,low:priority:Low,"
       "medium:priority:Medium,refactoring:type:Refactoring,snippet:type:Snippet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      // Stopping at version 1 gives the tables without seeds, so the setup rows are in place
      // before migration 2 looks at them.
      auto db = open_store(dir.path(), MIGRATIONS.first(1));
      exec_or_throw(db, c.setup);
    }
    // Called directly, not through open_store, so that a failing seed is reported with its error
    // text under the case name.
    auto migrated = open_database(dir.path(), MIGRATIONS, no_import);
    ASSERT_TRUE(migrated) << migrated.error();
    EXPECT_EQ(applied_versions(*migrated), "1,2,3,6,7,8");
    EXPECT_EQ(query_joined(*migrated, "SELECT id || ':' || name FROM note_categories ORDER BY id"),
              c.categories);
    EXPECT_EQ(query_joined(*migrated, "SELECT id || ':' || category_id || ':' || label "
                                      "FROM note_category_values ORDER BY id"),
              c.values);
  }
}

TEST(MigrationCascade, DeletingAnOwnerDeletesItsDependentRows) {
  TempDir dir;
  auto db = open_store(dir.path());
  // Project q and category type are left in place, so the checks show that only the dependents of
  // deleted rows go. The pinned_servers rows give no column names and rely on the order in which
  // version 1 declares them.
  exec_or_throw(db, R"sql(
    INSERT INTO projects (id, name, root_path, created_at, updated_at)
      VALUES ('p', 'P', '/p', 't', 't'), ('q', 'Q', '/q', 't', 't');
    INSERT INTO pinned_servers VALUES ('s1', 'p', 'http://a', 'a', 1, NULL, 't'),
                                      ('s2', 'p', 'http://b', 'b', 2, 'B', 't'),
                                      ('s3', 'q', 'http://c', 'c', 3, NULL, 't');
    INSERT INTO worktrees (id, project_id, branch_name, path, created_at, updated_at)
      VALUES ('w1', 'p', 'b1', '/w1', 't', 't'), ('w2', 'q', 'b2', '/w2', 't', 't');
    DELETE FROM projects WHERE id = 'p';
    DELETE FROM note_categories WHERE id = 'priority';
  )sql");
  // SQLite ignores foreign keys unless they are switched on for the connection. Without that, s1
  // and s2 would still be here.
  EXPECT_EQ(query_joined(db, "SELECT id FROM pinned_servers"), "s3");
  EXPECT_EQ(query_joined(db, "SELECT id FROM worktrees"), "w2");
  // DISTINCT folds the four remaining type values into one row; the three priority values went
  // with their category.
  EXPECT_EQ(query_joined(db, "SELECT DISTINCT category_id FROM note_category_values"), "type");
  // Foreign keys are enforced, not merely declared.
  EXPECT_EQ(db.execute_batch("INSERT INTO worktrees (id, project_id, branch_name, path, created_at, "
                             "updated_at) VALUES ('w3', 'gone', 'b', '/w', 't', 't')")
                .error(),
            "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace quillpane::db
