/*
 * Wraps SQLite connections and prepared statements so that failures come back as values carrying
 * SQLite's message. A connection prepares a statement; the caller binds parameters, steps through
 * rows or executes to the end, and reads columns of the current row. The column_ readers let
 * SQLite convert values, while the read_ readers check the stored type first and refuse a
 * mismatch. Parameters count from 1, columns from 0.
 */
#include "db/connection.hpp"

#include <climits>

#include <fmt/format.h>

namespace quillpane::db {
namespace {

const char* type_name(ColumnType type) {
  switch (type) {
    case ColumnType::Integer: return "Integer";
    case ColumnType::Float: return "Real";
    case ColumnType::Text: return "Text";
    case ColumnType::Blob: return "Blob";
    case ColumnType::Null: return "Null";
  }
  return "Unknown";
}

// A comment after the first statement is not accepted either, since its characters are neither
// white space nor semicolons.
bool only_terminators(std::string_view rest) {
  return rest.find_first_not_of(" \t\r\n;") == std::string_view::npos;
}

}  // namespace

// ---- Statement ----

std::string Statement::last_error() const {
  return sqlite3_errmsg(sqlite3_db_handle(stmt_.get()));
}

// The message belongs to the connection and describes its latest failure, so it is copied here
// before another SQLite call can replace it.
Status Statement::check_bind(int rc) const {
  if (rc == SQLITE_OK) return {};
  return err(last_error());
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's string may go away
// before the statement runs. The explicit size means that no terminating zero is needed.
Status Statement::bind_text(int index, std::string_view value) {
  return check_bind(sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind_int64(int index, int64_t value) {
  return check_bind(sqlite3_bind_int64(stmt_.get(), index, value));
}

Status Statement::bind_double(int index, double value) {
  return check_bind(sqlite3_bind_double(stmt_.get(), index, value));
}

Status Statement::bind_null(int index) { return check_bind(sqlite3_bind_null(stmt_.get(), index)); }

Status Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
  return value ? bind_text(index, *value) : bind_null(index);
}

// True means a row is ready and its columns can be read until the next step or reset; false means
// the statement has finished.
Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return err(last_error());
}

// Rows are stepped over and dropped, so a statement that returns rows still runs to its end.
Status Statement::execute() {
  for (;;) {
    auto row = TRY(step());
    if (!row) return {};
  }
}

// sqlite3_reset keeps the bound values, hence the second call. After it, a parameter that is not
// bound again counts as NULL.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

int Statement::column_count() const { return sqlite3_column_count(stmt_.get()); }

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_.get(), column);
  return name ? name : "";
}

// Must be asked before a converting read of the same column, because SQLite leaves the type
// undefined after a conversion.
ColumnType Statement::column_type(int column) const {
  switch (sqlite3_column_type(stmt_.get(), column)) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Float;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
  }
}

bool Statement::column_is_null(int column) const { return column_type(column) == ColumnType::Null; }

std::string Statement::column_text(int column) const {
  // Text pointer first, then its length: the documented safe order.
  auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // NULL reads as an empty string here; use column_optional_text to tell the two apart.
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

std::optional<std::string> Statement::column_optional_text(int column) const {
  if (column_is_null(column)) return std::nullopt;
  return column_text(column);
}

// Does not fail on other types: NULL and text without a leading number give 0. Use read_int64
// where that must count as an error.
int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

double Statement::column_double(int column) const { return sqlite3_column_double(stmt_.get(), column); }

// Reading an integer in column 2 named width as text gives "Invalid column type Integer at index:
// 2, name: width".
Error Statement::type_error(int column) const {
  return err(fmt::format("Invalid column type {} at index: {}, name: {}", type_name(column_type(column)),
                         column, column_name(column)));
}

Result<std::string> Statement::read_text(int column) const {
  if (column_type(column) != ColumnType::Text) return type_error(column);
  return column_text(column);
}

Result<std::optional<std::string>> Statement::read_optional_text(int column) const {
  // NULL is handled first because read_text would refuse it as a wrong type.
  if (column_is_null(column)) return std::optional<std::string>();
  auto text = TRY(read_text(column));
  return std::optional<std::string>(std::move(text));
}

Result<int64_t> Statement::read_int64(int column) const {
  if (column_type(column) != ColumnType::Integer) return type_error(column);
  return column_int64(column);
}

Result<std::optional<int64_t>> Statement::read_optional_int64(int column) const {
  if (column_is_null(column)) return std::optional<int64_t>();
  auto value = TRY(read_int64(column));
  return std::optional<int64_t>(value);
}

Result<double> Statement::read_double(int column) const {
  auto type = column_type(column);
  // Integers are accepted as well, since 3 widens to 3.0; text that looks like a number is not.
  if (type != ColumnType::Float && type != ColumnType::Integer) return type_error(column);
  return column_double(column);
}

// ---- Connection ----

Result<Connection> Connection::open(const std::filesystem::path& path, Access access) {
  sqlite3* raw = nullptr;
  // No per-connection mutex: one outer lock serialises every use.
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  // The conditional binds more loosely than |, so the create flag goes with write access alone,
  // and a read-only open of a missing file fails.
  flags |= access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The handle exists even when opening failed and must be closed either way.
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    // Without a handle, as when memory runs out, there is no connection to ask, so the text comes
    // from the result code.
    return err(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(raw, 1);
  // A statement that meets another connection's lock retries for up to this long before it reports
  // busy.
  rc = sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return err(sqlite3_errmsg(raw));
  return connection;
}

Status Connection::execute_batch(std::string_view sql) {
  char* message = nullptr;
  // The copy into std::string supplies the terminating zero that sqlite3_exec needs and a
  // string_view may lack. Execution stops at the first failing statement; earlier ones are not
  // undone, and a transaction they opened stays open.
  int rc = sqlite3_exec(db_.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The message is copied before it is freed on the next line.
  std::string text = message ? message : sqlite3_errmsg(db_.get());
  sqlite3_free(message);
  return err(std::move(text));
}

Result<Statement> Connection::prepare(std::string_view sql) {
  // The length is passed to SQLite as an int, so a longer text has to be refused before the cast
  // below.
  if (sql.size() > static_cast<size_t>(INT_MAX)) return err("string or blob too big");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  Statement statement(raw);
  if (rc != SQLITE_OK) return err(sqlite3_errmsg(db_.get()));
  // Text holding just white space or comments prepares without error but yields no statement.
  if (!raw) return err("Empty statement");
  // The tail points just past the first statement. For "SELECT 1; SELECT 2" used is 9 and the rest
  // is " SELECT 2", which is refused; for "SELECT 1; " the rest is one space, which passes.
  size_t used = tail ? static_cast<size_t>(tail - sql.data()) : sql.size();
  if (!only_terminators(sql.substr(used))) return err("Multiple statements provided");
  return statement;
}

std::string Connection::error_message() const { return sqlite3_errmsg(db_.get()); }

}  // namespace quillpane::db
