// Files the store must not take over: they are refused before any write and
// stay byte for byte as they were; files that are ours open and migrate.
#include "db/schema_guard.hpp"

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "db/database.hpp"
#include "db/test_support.hpp"

namespace quillpane::db {
namespace {

using testing::exec_or_throw;
using testing::open_or_throw;
using testing::TempDir;

Status no_import(const std::filesystem::path&, Connection&) { return {}; }

// A file that cannot be opened reads as an empty string, so callers that compare contents must
// rule that out themselves.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A store left by this build with `migrations`, then changed by `sql`.
void our_store(const std::filesystem::path& dir, std::span<const Migration> migrations, const char* sql = "") {
  auto opened = open_database(dir, migrations, no_import);
  if (!opened) throw std::runtime_error(opened.error());
  exec_or_throw(*opened, sql);
}

// A file some other program wrote with `sql`.
void other_file(const std::filesystem::path& dir, const char* sql) {
  // Uses the store's own file name, so that open_database meets this file, but runs no migrations:
  // unless `sql` creates a version table, the guard takes the file as version 0.
  auto connection = open_or_throw(dir / kDatabaseFileName);
  exec_or_throw(connection, sql);
}

TEST(SchemaGuard, FilesThatAreNotOursAreRefusedAndLeftByteIdentical) {
  const std::string not_ours = "it is not a QuillPane database ";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string error;  // after "Refusing to open the database {path}: "
  };
  // The wording of each error shows which check fired. The foreign projects table comes without a
  // version table, so version 0 applies, at which no application table is expected: it "is not one
  // of its own" rather than having "other columns". The same happens to worktrees in a store at
  // version 3, because a later migration creates it. The misshapen version table is refused on its
  // columns before its 'x' could be read as a number.
  const Case cases[] = {
      {"a table of our name with other columns",
       [](const auto& dir) { other_file(dir, "CREATE TABLE projects (id INTEGER, title TEXT);"); },
       not_ours + "(table projects is not one of its own)"},
      {"a version table of another shape",
       [](const auto& dir) { other_file(dir, "CREATE TABLE _schema_version (v TEXT); INSERT INTO _schema_version VALUES ('x');"); },
       not_ours + "(table _schema_version has other columns)"},
      {"our version but a table changed",
       [](const auto& dir) { our_store(dir, MIGRATIONS, "ALTER TABLE worktrees DROP COLUMN sort_order;"); },
       not_ours + "(table worktrees has other columns)"},
      {"our version but a table missing",
       [](const auto& dir) { our_store(dir, MIGRATIONS, "DROP TABLE window_sessions;"); },
       not_ours + "(table window_sessions is missing)"},
      {"a table that a later migration creates",
       [](const auto& dir) { our_store(dir, MIGRATIONS.first(3), "CREATE TABLE worktrees (a, b);"); },
       not_ours + "(table worktrees is not one of its own)"},
      {"a newer schema version",
       [](const auto& dir) { our_store(dir, MIGRATIONS, "INSERT INTO _schema_version VALUES (99, 'x');"); },
       "it was written by a newer version of QuillPane (schema version 99; this version knows up to 8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.path());
    const auto path = dir.path() / kDatabaseFileName;
    const std::string before = file_bytes(path);
    // Without this, a file that was never written would compare equal to itself below and the test
    // would prove nothing.
    ASSERT_FALSE(before.empty());

    auto opened = open_database(dir.path(), MIGRATIONS, no_import);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(),
              "Refusing to open the database " + path.string() + ": " + c.error + ". The file was left unchanged.");
    // Equal bytes show that neither a migration nor a version row reached the file before the
    // refusal.
    EXPECT_EQ(file_bytes(path), before);
  }

  // Not a database at all: SQLite's own refusal, and the file stays as it was.
  TempDir dir;
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(dir.path() / kDatabaseFileName) << "some notes of another program, long enough to be a header";
  const std::string before = file_bytes(dir.path() / kDatabaseFileName);
  auto opened = open_database(dir.path(), MIGRATIONS, no_import);
  ASSERT_FALSE(opened);
  // The guard puts the same prefix on a failed open and a failed first read, so this holds
  // whichever of the two makes SQLite notice the bad header.
  EXPECT_EQ(opened.error(), "Failed to open database: file is not a database");
  EXPECT_EQ(file_bytes(dir.path() / kDatabaseFileName), before);
}

TEST(SchemaGuard, FilesThatAreOursOrBlankAreTakenOver) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  // SQLite treats a zero-length file as an empty database, so the first case has no tables and
  // counts as version 0. The store recording versions 4 and 5 without having run them passes only
  // while those two migrations change no table's columns, because the guard compares it with the
  // shapes at version 5.
  const Case cases[] = {
      {"an empty file", [](const auto& dir) { std::ofstream(dir / kDatabaseFileName); }},
      {"a database with only other tables", [](const auto& dir) { other_file(dir, "CREATE TABLE notes_of_mine (x);"); }},
      {"our store at version 3", [](const auto& dir) { our_store(dir, MIGRATIONS.first(3)); }},
      {"our store recording versions 4 and 5",
       [](const auto& dir) { our_store(dir, MIGRATIONS.first(3), "INSERT INTO _schema_version VALUES (4, 'x'), (5, 'x');"); }},
      {"our store, current", [](const auto& dir) { our_store(dir, MIGRATIONS); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.path());
    auto opened = open_database(dir.path(), MIGRATIONS, no_import);
    ASSERT_TRUE(opened) << opened.error();
    // Being accepted is not enough: the file must also have been brought up to the last migration.
    // Adding a migration means raising this 8 and the "knows up to 8" in the refusal test.
    EXPECT_EQ(testing::query_joined(*opened, "SELECT MAX(version) FROM _schema_version"), "8");
  }
}

}  // namespace
}  // namespace quillpane::db
