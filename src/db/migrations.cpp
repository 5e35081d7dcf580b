/*
 * Holds the SQL for each schema version and brings a database up to date by running the versions
 * above the one it has recorded. The caller reads the starting version with current_schema_version
 * and passes it to apply_migrations, which runs each later batch and adds its row to
 * _schema_version in the same transaction. That table must exist beforehand, since nothing here
 * creates it. A failure stops the run but keeps the migrations already committed, so a later run
 * can resume after them.
 */
#include "db/migrations.hpp"

#include <limits>

#include <fmt/format.h>

#include "base/logging.hpp"

namespace quillpane::db {
namespace {

// There is no IF NOT EXISTS, so running this batch twice fails; the recorded version is what
// prevents that. notes.owner_id has no foreign key because it may name a project or a group, so
// deleting an owner does not cascade to its notes. The CHECK (id = 1) tables can hold one row at
// most. Editing this text affects new databases only: existing ones have passed version 1 and need
// a further migration.
constexpr std::string_view kCreateBaseTables = R"sql(
CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  root_path TEXT NOT NULL,
  terminal_mode TEXT NOT NULL DEFAULT 'embedded',
  native_terminal TEXT,
  layout TEXT NOT NULL DEFAULT '{}',
  color TEXT,
  group_id TEXT,
  is_temporary INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  extra TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE groups (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  extra TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE notes (
  id TEXT PRIMARY KEY,
  owner_type TEXT NOT NULL CHECK (owner_type IN ('project', 'group', 'unassigned')),
  owner_id TEXT,
  content TEXT NOT NULL DEFAULT '',
  attachments TEXT NOT NULL DEFAULT '[]',
  category_values TEXT NOT NULL DEFAULT '{}',
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE pinned_servers (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  url TEXT NOT NULL,
  hostname TEXT NOT NULL,
  port INTEGER NOT NULL,
  label TEXT,
  pinned_at TEXT NOT NULL
);
CREATE TABLE note_categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE note_category_values (
  id TEXT PRIMARY KEY,
  category_id TEXT NOT NULL REFERENCES note_categories(id) ON DELETE CASCADE,
  label TEXT NOT NULL,
  color TEXT NOT NULL,
  icon TEXT,
  short_text TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE note_pinned_projects (
  project_id TEXT PRIMARY KEY
);
CREATE TABLE active_category_filters (
  category_id TEXT NOT NULL,
  value_id TEXT NOT NULL,
  PRIMARY KEY (category_id, value_id)
);
CREATE TABLE note_config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  data TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE workspaces (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  data TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE custom_themes (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  data TEXT NOT NULL DEFAULT '[]'
);
)sql";

// Default categories for databases that have none of their own yet. Every
// value row also requires its category to exist: foreign keys are enforced and
// INSERT OR IGNORE does not absorb their failures, so a database holding only
// custom categories would otherwise fail here on every start. OR IGNORE keeps
// ids that already exist untouched.
constexpr std::string_view kSeedNoteCategories = R"sql(
INSERT OR IGNORE INTO note_categories (id, name, sort_order, created_at)
  SELECT 'priority', 'Priority', 0, datetime('now')
  WHERE NOT EXISTS (SELECT 1 FROM note_categories);
INSERT OR IGNORE INTO note_category_values (id, category_id, label, color, short_text, sort_order)
  SELECT 'high', 'priority', 'High', '#f87171', 'H', 0
  WHERE NOT EXISTS (SELECT 1 FROM note_categories WHERE id <> 'priority')
    AND EXISTS (SELECT 1 FROM note_categories WHERE id = 'priority');
INSERT OR IGNORE INTO note_category_values (id, category_id, label, color, short_text, sort_order)
  SELECT 'medium', 'priority', 'Medium', '#fbbf24', 'M', 1
  WHERE NOT EXISTS (SELECT 1 FROM note_categories WHERE id <> 'priority')
    AND EXISTS (SELECT 1 FROM note_categories WHERE id = 'priority');
INSERT OR IGNORE INTO note_category_values (id, category_id, label, color, short_text, sort_order)
  SELECT 'low', 'priority', 'Low', '#4ade80', 'L', 2
  WHERE NOT EXISTS (SELECT 1 FROM note_categories WHERE id <> 'priority')
    AND EXISTS (SELECT 1 FROM note_categories WHERE id = 'priority');
INSERT OR IGNORE INTO note_categories (id, name, sort_order, created_at)
  SELECT 'type', 'Type', 1, datetime('now')
  WHERE NOT EXISTS (SELECT 1 FROM note_categories WHERE id <> 'priority');
-- One statement, one guard: the four "type" values land together or not at all.
INSERT OR IGNORE INTO note_category_values (id, category_id, label, color, short_text, sort_order)
  SELECT column1, column2, column3, column4, column5, column6
  FROM (VALUES ('feature', 'type', 'Feature', '#4ade80', 'F', 0),
               ('bug', 'type', 'Bug', '#f87171', 'B', 1),
               ('refactoring', 'type', 'Refactoring', '#fbbf24', 'R', 2),
               ('snippet', 'type', 'Snippet', '#818cf8', 'Sn', 3))
  WHERE NOT EXISTS (SELECT 1 FROM note_category_values WHERE category_id = 'type')
    AND EXISTS (SELECT 1 FROM note_categories WHERE id = 'type')
  ORDER BY column6;
)sql";

// x and y may be null, meaning no position is recorded, while width and height fall back to 1200
// and 800.
constexpr std::string_view kCreateWindowSessions = R"sql(
CREATE TABLE window_sessions (
  window_label TEXT PRIMARY KEY,
  window_type TEXT NOT NULL DEFAULT 'main',
  project_ids TEXT NOT NULL DEFAULT '[]',
  active_project_id TEXT,
  x INTEGER,
  y INTEGER,
  width INTEGER NOT NULL DEFAULT 1200,
  height INTEGER NOT NULL DEFAULT 800,
  is_maximized INTEGER NOT NULL DEFAULT 0
);
)sql";

// SQLite does not index the referencing column of a foreign key by itself. The explicit index
// spares a full scan both when worktrees are looked up by project and when a project delete
// cascades.
constexpr std::string_view kCreateWorktrees = R"sql(
CREATE TABLE worktrees (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  branch_name TEXT NOT NULL,
  path TEXT NOT NULL,
  layout TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX idx_worktrees_project_id ON worktrees(project_id);
)sql";

// SQLite accepts a NOT NULL column in ADD COLUMN only with a non-null default; rows that already
// exist then read as 0. The last statement needs the worktrees table from version 6.
constexpr std::string_view kAddStarred = R"sql(
ALTER TABLE projects ADD COLUMN starred INTEGER NOT NULL DEFAULT 0;
ALTER TABLE notes ADD COLUMN starred INTEGER NOT NULL DEFAULT 0;
ALTER TABLE worktrees ADD COLUMN starred INTEGER NOT NULL DEFAULT 0;
)sql";

// Kept apart from version 7 because a database already at 7 would not run that batch again.
// Existing worktrees all get 0, so this column alone does not order them.
constexpr std::string_view kAddWorktreeSortOrder = R"sql(
ALTER TABLE worktrees ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0;
)sql";

// Order matters: the seeds in 2 need the tables from 1, and 7 and 8 alter the table made in 6. Add
// new entries at the end with a higher number. Only the largest recorded version is compared, so
// an entry numbered 4 added now would be skipped by every database already at 8.
constexpr Migration kMigrations[] = {
    {1, kCreateBaseTables},  {2, kSeedNoteCategories}, {3, kCreateWindowSessions},
    {6, kCreateWorktrees},   {7, kAddStarred},         {8, kAddWorktreeSortOrder},
};

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::db"); }

// Runs inside the transaction opened by apply_migrations, so the version row and the schema change
// are committed or undone together. The insert is deliberately plain: version is the primary key,
// and a version recorded twice comes back as an error.
Status record_version(Connection& connection, uint32_t version) {
  auto insert =
      TRY(connection.prepare("INSERT INTO _schema_version (version, applied_at) VALUES (?1, datetime('now'))"));
  TRY(insert.bind_int64(1, version));
  return insert.execute();
}

}  // namespace

// kMigrations is private to this source file, so other code reaches the list through this span. It
// owns nothing; the array it views lives for the whole run.
extern const std::span<const Migration> MIGRATIONS = kMigrations;

// MAX over an empty table is NULL, which COALESCE turns into 0. If the table is missing, prepare
// fails and the answer is 0 as well.
uint32_t current_schema_version(Connection& connection) {
  auto query = connection.prepare("SELECT COALESCE(MAX(version), 0) FROM _schema_version");
  if (!query) return 0;
  auto row = query->step();
  if (!row || !*row) return 0;
  auto version = query->read_int64(0);
  // The range must be checked before the cast. Unchecked, -1 would become 4294967295 and make
  // every migration look applied, and 4294967297 would wrap to 1.
  if (!version || *version < 0 || *version > std::numeric_limits<uint32_t>::max()) return 0;
  return static_cast<uint32_t>(*version);
}

Status apply_migrations(Connection& connection, std::span<const Migration> migrations,
                        uint32_t current) {
  for (const auto& migration : migrations) {
    // With current at 3, entries 1 to 3 are skipped and 6, 7 and 8 run.
    if (migration.version <= current) continue;
    // SQLite transactions cover CREATE and ALTER TABLE too, so a rollback removes half-built
    // tables. They do not nest: the connection must have no transaction open, and a migration's
    // SQL must not contain BEGIN or COMMIT.
    if (auto begun = connection.execute_batch("BEGIN;"); !begun) {
      return err("Failed to begin migration transaction: " + begun.error());
    }
    // The caller stops on any of these failures; rolling back here leaves the
    // database exactly as an ending process would, and the connection clean.
    if (auto applied = connection.execute_batch(migration.sql); !applied) {
      (void)connection.execute_batch("ROLLBACK;");
      return err(fmt::format("Migration {} failed: {}", migration.version, applied.error()));
    }
    // Recording before the commit means a process that ends at any point leaves either both the
    // change and its version row, or neither.
    if (auto recorded = record_version(connection, migration.version); !recorded) {
      (void)connection.execute_batch("ROLLBACK;");
      return err("Failed to record migration version: " + recorded.error());
    }
    // A failed COMMIT can leave the transaction open, for example when the database is busy, so it
    // is rolled back explicitly.
    if (auto committed = connection.execute_batch("COMMIT;"); !committed) {
      (void)connection.execute_batch("ROLLBACK;");
      return err("Failed to commit migration: " + committed.error());
    }
    log()->info("Applied migration {}", migration.version);
  }
  return {};
}

}  // namespace quillpane::db
