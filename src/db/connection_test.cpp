/*
 * Exercises the SQLite wrapper against real database files in temporary folders. Values are bound,
 * run and read back through the lenient and the strict reads, and failures are compared with exact
 * message texts. The fixture gives its tests a fresh table t, while the open tests make their own
 * connections to check URI names, a missing folder and the wait for a lock.
 */
#include "db/connection.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "db/test_support.hpp"

namespace quillpane::db {
namespace {

using testing::exec_or_throw;
using testing::open_or_throw;
using testing::query_joined;
using testing::TempDir;

class DbConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    exec_or_throw(connection_,
                  "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER, r REAL, s TEXT);");
  }
  // Declared before connection_, so the folder exists when the file is opened and the connection
  // closes before the folder object is destroyed.
  TempDir dir_;
  Connection connection_ = open_or_throw(dir_.path() / "test.db");
};

TEST_F(DbConnection, BoundValuesComeBackThroughEveryRead) {
  auto insert = connection_.prepare("INSERT INTO t (id, n, r, s) VALUES (?1, ?2, ?3, ?4)");
  ASSERT_TRUE(insert) << insert.error();
  // The explicit length 3 keeps the embedded NUL; built from the literal alone, the string would
  // stop at "a".
  const std::string with_nul("a\0b", 3);
  ASSERT_TRUE(insert->bind_text(1, with_nul));
  ASSERT_TRUE(insert->bind_int64(2, INT64_MIN));
  ASSERT_TRUE(insert->bind_double(3, 2.5));
  ASSERT_TRUE(insert->bind_optional_text(4, std::nullopt));
  ASSERT_TRUE(insert->execute());
  // One statement, reused with fresh bindings.
  insert->reset();
  ASSERT_TRUE(insert->bind_text(1, "second"));
  ASSERT_TRUE(insert->bind_null(2));
  // Column r has REAL affinity, so SQLite stores the bound 7 as 7.0.
  ASSERT_TRUE(insert->bind_int64(3, 7));
  ASSERT_TRUE(insert->bind_optional_text(4, std::string("x")));
  ASSERT_TRUE(insert->execute());

  // A TEXT primary key does not replace the rowid, so this order is the order of insertion.
  auto select = connection_.prepare("SELECT id, n, r, s FROM t ORDER BY rowid");
  ASSERT_TRUE(select);
  // value() matters here: the Result alone is also true when the step succeeded without a row.
  ASSERT_TRUE(select->step().value());
  EXPECT_EQ(select->column_count(), 4);
  EXPECT_EQ(select->column_name(1), "n");
  EXPECT_EQ(select->column_text(0), with_nul);
  EXPECT_EQ(select->read_int64(1).value(), INT64_MIN);
  EXPECT_EQ(select->read_double(2).value(), 2.5);
  EXPECT_EQ(select->column_type(3), ColumnType::Null);
  EXPECT_EQ(select->read_optional_text(3).value(), std::nullopt);
  EXPECT_EQ(select->column_text(3), "");

  ASSERT_TRUE(select->step().value());
  EXPECT_EQ(select->read_optional_int64(1).value(), std::nullopt);
  EXPECT_EQ(select->column_int64(1), 0);
  EXPECT_EQ(select->read_double(2).value(), 7.0);  // INTEGER reads as a double
  EXPECT_EQ(select->read_optional_text(3).value(), "x");
  EXPECT_FALSE(select->step().value());
}

TEST_F(DbConnection, StrictReadsNameTheColumnOfAWrongType) {
  // 'text' cannot be converted to a number, so the REAL column keeps it as TEXT.
  exec_or_throw(connection_, "INSERT INTO t (id, n, r) VALUES ('k', NULL, 'text');");
  auto select = connection_.prepare("SELECT id, n, r, 12 AS i FROM t");
  ASSERT_TRUE(select->step().value());
  EXPECT_EQ(select->read_text(1).error(), "Invalid column type Null at index: 1, name: n");
  EXPECT_EQ(select->read_int64(0).error(), "Invalid column type Text at index: 0, name: id");
  EXPECT_EQ(select->read_double(2).error(), "Invalid column type Text at index: 2, name: r");
  EXPECT_EQ(select->read_optional_text(3).error(), "Invalid column type Integer at index: 3, name: i");
  EXPECT_EQ(select->read_optional_int64(0).error(), "Invalid column type Text at index: 0, name: id");
  // The lenient reads convert instead.
  EXPECT_EQ(select->column_text(3), "12");
}

TEST_F(DbConnection, FailuresCarrySqliteMessages) {
  EXPECT_EQ(connection_.prepare("SELECT * FROM missing").error(), "no such table: missing");
  // The first statement succeeds, so the message comes from the second.
  EXPECT_EQ(connection_.execute_batch("CREATE TABLE u (x); SELECT nope FROM u;").error(),
            "no such column: nope");
  EXPECT_EQ(connection_.prepare("SELECT 1; SELECT 2").error(), "Multiple statements provided");
  EXPECT_TRUE(connection_.prepare("SELECT 1; ;\n"));
  EXPECT_EQ(connection_.prepare("  ").error(), "Empty statement");

  auto insert = connection_.prepare("INSERT INTO t (id) VALUES (?1)");
  EXPECT_EQ(insert->bind_text(2, "x").error(), "column index out of range");
  ASSERT_TRUE(insert->bind_text(1, "dup"));
  ASSERT_TRUE(insert->execute());
  // SQLite refuses new bindings on a statement that has been stepped and not reset.
  insert->reset();
  ASSERT_TRUE(insert->bind_text(1, "dup"));
  EXPECT_EQ(insert->execute().error(), "UNIQUE constraint failed: t.id");
  EXPECT_EQ(connection_.error_message(), "UNIQUE constraint failed: t.id");
}

TEST(DbConnectionOpen, AcceptsUriFileNamesAndReportsOpenFailures) {
  TempDir dir;
  // Without URI handling the whole text would be taken as a plain file name, and the check for
  // uri.db below would fail.
  auto uri = open_or_throw("file:" + (dir.path() / "uri.db").string() + "?cache=private");
  exec_or_throw(uri, "CREATE TABLE x (a);");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "uri.db"));

  // SQLite creates a missing file but not its missing parent folders.
  auto missing_folder = Connection::open(dir.path() / "no" / "such" / "x.db");
  EXPECT_EQ(missing_folder.error(), "unable to open database file");
}

TEST(DbConnectionOpen, WaitsForAnotherWriterInsteadOfFailingAtOnce) {
  TempDir dir;
  auto holder = open_or_throw(dir.path() / "busy.db");
  // BEGIN IMMEDIATE takes the write lock at once, and it is held until the thread commits.
  exec_or_throw(holder, "CREATE TABLE x (a); BEGIN IMMEDIATE; INSERT INTO x VALUES (1);");
  auto writer = open_or_throw(dir.path() / "busy.db");

  // Only this thread touches holder while it runs, as the connection has no mutex of its own.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exec_or_throw(holder, "COMMIT;");
  });
  auto start = std::chrono::steady_clock::now();
  auto written = writer.execute_batch("INSERT INTO x VALUES (2);");
  auto waited = std::chrono::steady_clock::now() - start;
  release.join();

  EXPECT_TRUE(written) << written.error();
  // The clock starts after the thread does, so the wait can measure below 300 ms; 200 leaves room
  // for that.
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_EQ(query_joined(writer, "SELECT a FROM x ORDER BY a"), "1,2");
}

}  // namespace
}  // namespace quillpane::db
