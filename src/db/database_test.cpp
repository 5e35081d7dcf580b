#include "db/database.hpp"

#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db/test_support.hpp"

namespace quillpane::db {
namespace {

using testing::exec_or_throw;
using testing::open_or_throw;
using testing::query_joined;
using testing::query_rows;
using testing::TempDir;

// Passed in place of the default import, which would look for JSON files in the data folder.
Status no_import(const std::filesystem::path&, Connection&) { return {}; }

TEST(DbOpen, NewDatabaseIsCreatedMigratedAndSeeded) {
  TempDir dir;
  // Neither nested nor data exists yet, so both levels have to be created.
  const auto data_dir = dir.path() / "nested" / "data";
  auto opened = open_database(data_dir, MIGRATIONS, no_import);
  ASSERT_TRUE(opened) << opened.error();
  auto& db = *opened;
  EXPECT_TRUE(std::filesystem::exists(data_dir / "quillpane.db"));

  // Versions need not be consecutive: 4 and 5 do not occur. A new migration changes this list and
  // the "@8" expected by the import test.
  EXPECT_EQ(query_joined(db, "SELECT version FROM _schema_version ORDER BY version"), "1,2,3,6,7,8");
  // regex_match has to cover the whole text, so fractions of a second or a zone suffix would fail.
  const std::regex utc_second(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  for (const auto& applied : query_rows(db, "SELECT applied_at FROM _schema_version")) {
    EXPECT_TRUE(std::regex_match(applied, utc_second)) << applied;
  }

  EXPECT_EQ(query_rows(db, "SELECT id, name, sort_order FROM note_categories ORDER BY rowid"),
            (std::vector<std::string>{"priority|Priority|0", "type|Type|1"}));
  // datetime() rewrites a time as YYYY-MM-DD HH:MM:SS and gives NULL for text it cannot read, so a
  // row counts only if its value already has that form.
  EXPECT_EQ(query_joined(db, "SELECT COUNT(*) FROM note_categories WHERE created_at = datetime(created_at)"),
            "2");
  // The sort order restarts at 0 within each category: 0 to 2 for priority, 0 to 3 for type.
  EXPECT_EQ(query_rows(db, "SELECT id, category_id, label, color, icon, short_text, sort_order "
                           "FROM note_category_values ORDER BY rowid"),
            (std::vector<std::string>{
                "high|priority|High|#f87171|NULL|H|0",
                "medium|priority|Medium|#fbbf24|NULL|M|1",
                "low|priority|Low|#4ade80|NULL|L|2",
                "feature|type|Feature|#4ade80|NULL|F|0",
                "bug|type|Bug|#f87171|NULL|B|1",
                "refactoring|type|Refactoring|#fbbf24|NULL|R|2",
                "snippet|type|Snippet|#818cf8|NULL|Sn|3",
            }));

  EXPECT_EQ(query_joined(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(query_joined(db, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(query_joined(db, "PRAGMA busy_timeout"), "5000");
}

TEST(DbOpen, ImportRunsOnlyWhenTheFileDidNotExist) {
  TempDir dir;
  std::vector<std::string> calls;
  auto import = [&](const std::filesystem::path& data_dir, Connection& connection) -> Status {
    // Runs after every migration, so the seeds are already there.
    calls.push_back(data_dir.string() + "@" +
                    query_joined(connection, "SELECT MAX(version) FROM _schema_version"));
    // Leaves a row behind so that the commit can be checked from another connection.
    return connection.execute_batch(
        "INSERT INTO settings (id, data) VALUES (1, '{\"imported\":true}');");
  };
  { ASSERT_TRUE(open_database(dir.path(), MIGRATIONS, import)); }
  { ASSERT_TRUE(open_database(dir.path(), MIGRATIONS, import)); }
  // Two opens give one call, and "@8" shows that the newest migration was already applied when the
  // import ran.
  EXPECT_EQ(calls, (std::vector<std::string>{dir.path().string() + "@8"}));

  // A fresh connection sees only committed data, so finding the row proves that the import's
  // transaction was committed.
  auto db = open_or_throw(dir.path() / kDatabaseFileName);
  EXPECT_EQ(query_joined(db, "SELECT data FROM settings"), "{\"imported\":true}");
}

TEST(DbOpen, FailedImportIsRolledBackAndStartUpGoesOn) {
  TempDir dir;
  int calls = 0;
  auto failing_import = [&](const std::filesystem::path&, Connection& connection) -> Status {
    ++calls;
    // Adds one row and deletes seeded ones, so the rollback must undo both kinds of change.
    exec_or_throw(connection, "INSERT INTO projects (id, name, root_path, created_at, updated_at) "
                              "VALUES ('p', 'P', '/p', 't', 't');"
                              "DELETE FROM note_category_values;");
    return err("projects.json is not an array");
  };
  auto opened = open_database(dir.path(), MIGRATIONS, failing_import);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(query_joined(*opened, "SELECT COUNT(*) FROM projects"), "0");
  // The 3 priority and 4 type values are back: the migrations were committed before the import's
  // transaction began.
  EXPECT_EQ(query_joined(*opened, "SELECT COUNT(*) FROM note_category_values"), "7");
  // No transaction is left open on the connection handed over.
  exec_or_throw(*opened, "BEGIN; COMMIT;");

  // The file exists now: no second import attempt.
  ASSERT_TRUE(open_database(dir.path(), MIGRATIONS, failing_import));
  EXPECT_EQ(calls, 1);
}

TEST(DbOpen, FailuresReportTheStepThatFailed) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so creating the folder below it fails.
  std::ofstream(dir.path() / "plain-file") << "x";
  auto not_a_folder = open_database(dir.path() / "plain-file" / "data", MIGRATIONS, no_import);
  ASSERT_FALSE(not_a_folder);
  EXPECT_EQ(not_a_folder.error(), "Failed to create data directory: Not a directory");

  // A folder carries the database's name. It is neither missing nor a regular file, so the file
  // check is skipped and SQLite's open reports the failure.
  std::filesystem::create_directories(dir.path() / "blocked" / kDatabaseFileName);
  auto not_a_file = open_database(dir.path() / "blocked", MIGRATIONS, no_import);
  ASSERT_FALSE(not_a_file);
  EXPECT_EQ(not_a_file.error(), "Failed to open database: unable to open database file");
}

class DbCell : public ::testing::Test {
 protected:
  void SetUp() override { DATABASE.reset_for_tests(); }
  void TearDown() override { DATABASE.reset_for_tests(); }
};

TEST_F(DbCell, UsingTheStoreBeforeInitEndsTheProcess) {
  // The statement runs in a child process, so ending it leaves the test program alive. The message
  // is a regular expression, hence the escaped dots and brackets.
  EXPECT_EXIT(with_connection([](Connection&) { return 0; }), ::testing::ExitedWithCode(101),
              "Database not initialized\\. Call db::init\\(\\) first\\.");
}

TEST_F(DbCell, SecondSetKeepsTheFirstConnection) {
  TempDir dir;
  auto first = open_or_throw(dir.path() / "first.db");
  exec_or_throw(first, "CREATE TABLE marker (x);");
  ASSERT_TRUE(DATABASE.set(std::make_unique<Database>(std::move(first))));
  // The refused set() returns false and leaves the cell as it was.
  EXPECT_FALSE(DATABASE.set(std::make_unique<Database>(open_or_throw(dir.path() / "second.db"))));

  // Only first.db has the marker table; the second file would give an empty list.
  auto tables = with_connection([](Connection& connection) {
    return query_joined(connection, "SELECT name FROM sqlite_master");
  });
  EXPECT_EQ(tables, "marker");
}

TEST_F(DbCell, OperationsFromManyThreadsRunOneAtATime) {
  TempDir dir;
  auto connection = open_or_throw(dir.path() / "threads.db");
  exec_or_throw(connection, "CREATE TABLE counter (n INTEGER); INSERT INTO counter VALUES (0);");
  ASSERT_TRUE(DATABASE.set(std::make_unique<Database>(std::move(connection))));

  // Read, then write back: lost updates would show if two operations interleaved.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        // The read and the write share one call, and so one hold of the lock. Split into two
        // calls, two threads could both read 5 and both write 6.
        Status done = with_connection([](Connection& db) -> Status {
          auto n = std::stoll(query_joined(db, "SELECT n FROM counter"));
          return db.execute_batch("UPDATE counter SET n = " + std::to_string(n + 1));
        });
        ASSERT_TRUE(done) << done.error();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads times 50 increments make 200; a lost update would leave less.
  EXPECT_EQ(with_connection([](Connection& db) { return query_joined(db, "SELECT n FROM counter"); }),
            "200");
}

}  // namespace
}  // namespace quillpane::db
