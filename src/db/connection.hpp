#pragma once
// Thin RAII wrapper over one SQLite connection and its prepared statements.
// Every failure comes back as SQLite's own message text.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "base/result.hpp"

namespace quillpane::db {

enum class ColumnType { Integer, Float, Text, Blob, Null };

// One prepared statement. Must not outlive the connection that prepared it.
class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  // Parameters are 1-based, as in the SQL text (?1, ?2, ...).
  Status bind_text(int index, std::string_view value);
  Status bind_int64(int index, int64_t value);
  Status bind_double(int index, double value);
  Status bind_null(int index);
  Status bind_optional_text(int index, const std::optional<std::string>& value);

  // True when a row is ready to be read, false when the statement is done.
  Result<bool> step();
  // Steps until done, passing over any rows (INSERT, UPDATE, DELETE, ...).
  Status execute();
  // Makes the statement ready to be bound and run again; bindings are cleared.
  void reset();

  // Columns of the current row, 0-based.
  int column_count() const;
  std::string column_name(int column) const;
  ColumnType column_type(int column) const;
  bool column_is_null(int column) const;

  // Lenient reads: SQLite's own conversions (NULL reads as "", 0 or 0.0).
  std::string column_text(int column) const;
  std::optional<std::string> column_optional_text(int column) const;
  int64_t column_int64(int column) const;
  double column_double(int column) const;

  // Strict reads: a value of another storage class is an error naming the
  // column. Text accepts TEXT only, integers INTEGER only, doubles INTEGER or
  // REAL; the optional forms also accept NULL.
  Result<std::string> read_text(int column) const;
  Result<std::optional<std::string>> read_optional_text(int column) const;
  Result<int64_t> read_int64(int column) const;
  Result<std::optional<int64_t>> read_optional_int64(int column) const;
  Result<double> read_double(int column) const;

 private:
  friend class Connection;
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}

  Status check_bind(int rc) const;
  std::string last_error() const;
  Error type_error(int column) const;

  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// One open database connection. Not thread-safe by itself: it is opened
// without SQLite's per-connection mutex, so callers serialise every use.
class Connection {
 public:
  static constexpr int kBusyTimeoutMs = 5000;

  enum class Access { ReadWrite, ReadOnly };

  // Opens read-write, creating the file when missing (read-only: an existing
  // file only), with URI file names, extended result codes and a busy timeout
  // of kBusyTimeoutMs.
  static Result<Connection> open(const std::filesystem::path& path, Access access = Access::ReadWrite);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;

  // Runs every statement of `sql` in order, stopping at the first failure.
  Status execute_batch(std::string_view sql);
  // Prepares exactly one statement; trailing text other than ';' and blanks
  // is refused rather than silently dropped.
  Result<Statement> prepare(std::string_view sql);

  // The message of the most recent failed call on this connection.
  std::string error_message() const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Connection(sqlite3* db) : db_(db) {}

  std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace quillpane::db
