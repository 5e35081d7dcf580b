/*
 * Decides whether a database file may be taken over by comparing two sets of table shapes: those
 * read from the file over a read-only connection, and those that the migrations produce in a
 * scratch in-memory database. The migrations are replayed twice, once in full to learn which table
 * names belong to the application, and once up to the version the file records to learn how those
 * tables must look. Tables under other names are ignored, so they never cause a refusal. A
 * mismatch ends in a "Refusing to open" error, a failed read or replay in "Failed to open
 * database".
 */
#include "db/schema_guard.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"

namespace quillpane::db {
namespace {

constexpr std::string_view kVersionTable = "_schema_version";

// Table name → its columns, each "name type notnull pk".
using Shapes = std::map<std::string, std::vector<std::string>>;

Result<Shapes> read_shapes(Connection& connection) {
  // The escaped underscore is matched literally; unescaped it would stand for any character, and a
  // table named "sqlitenotes" would be skipped too.
  auto tables = TRY(connection.prepare(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
  std::vector<std::string> names;
  for (;;) {
    auto row = TRY(tables.step());
    if (!row) break;
    names.push_back(tables.column_text(0));
  }
  Shapes shapes;
  for (const auto& name : names) {
    auto columns = TRY(
        connection.prepare("SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid"));
    TRY(columns.bind_text(1, name));
    auto& shape = shapes[name];
    for (;;) {
      auto row = TRY(columns.step());
      if (!row) break;
      // A column declared "id INTEGER PRIMARY KEY" becomes "id INTEGER 0 1". Column order counts,
      // while defaults and indexes are not compared.
      shape.push_back(fmt::format("{} {} {} {}", columns.column_text(0), columns.column_text(1),
                                  columns.column_int64(2), columns.column_int64(3)));
    }
  }
  return shapes;
}

// The shapes of a new database after the migrations up to `version`.
Result<Shapes> shapes_at(std::span<const Migration> migrations, uint32_t version) {
  auto memory = TRY(Connection::open(":memory:"));
  TRY(memory.execute_batch(kCreateSchemaVersionTable));
  for (const auto& migration : migrations) {
    // Stopping at the first higher version needs the migrations in ascending order, as does taking
    // the last one's version as the highest known.
    if (migration.version > version) break;
    TRY(memory.execute_batch(migration.sql));
  }
  return read_shapes(memory);
}

Result<int64_t> recorded_version(Connection& connection) {
  auto query = TRY(connection.prepare("SELECT COALESCE(MAX(version), 0) FROM _schema_version"));
  auto row = TRY(query.step());
  // An aggregate query yields one row even for an empty table, where COALESCE turns the NULL into
  // 0.
  if (!row) return int64_t{0};
  return query.column_int64(0);
}

Error refused(const std::filesystem::path& path, const std::string& reason) {
  return err(fmt::format("Refusing to open the database {}: {}. The file was left unchanged.", path.string(), reason));
}

}  // namespace

Status check_database_file(const std::filesystem::path& path, std::span<const Migration> migrations) {
  auto file = Connection::open(path, Connection::Access::ReadOnly);
  if (!file) return err("Failed to open database: " + file.error());
  auto found = read_shapes(*file);
  if (!found) return err("Failed to open database: " + found.error());

  const uint32_t known = migrations.empty() ? 0 : migrations.back().version;
  auto latest = shapes_at(migrations, known);
  if (!latest) return err("Failed to open database: " + latest.error());

  // The version table is read only when it has our shape.
  int64_t version = 0;
  if (auto table = found->find(std::string(kVersionTable)); table != found->end()) {
    if (table->second != latest->at(std::string(kVersionTable)))
      return refused(path, fmt::format("it is not a QuillPane database (table {} has other columns)", kVersionTable));
    auto read = recorded_version(*file);
    if (!read) return err("Failed to open database: " + read.error());
    version = *read;
  }
  // Both range checks must come before the cast to uint32_t below: -1 would become 4294967295 and
  // replay every migration.
  if (version > static_cast<int64_t>(known))
    return refused(path, fmt::format("it was written by a newer version of QuillPane (schema version {}; this "
                                     "version knows up to {})",
                                     version, known));
  if (version < 0) return refused(path, "it is not a QuillPane database (its schema version is negative)");

  auto expected = shapes_at(migrations, static_cast<uint32_t>(version));
  if (!expected) return err("Failed to open database: " + expected.error());
  for (const auto& [name, shape] : *latest) {
    if (name == kVersionTable) continue;
    auto have = found->find(name);
    auto want = expected->find(name);
    std::string problem;
    // A name absent from both sides is fine, since a later migration has yet to create it. Testing
    // this case first also ensures that `want` is valid when the last branch reads it.
    if (have != found->end() && want == expected->end()) problem = "is not one of its own";
    else if (have == found->end() && want != expected->end()) problem = "is missing";
    else if (have != found->end() && have->second != want->second) problem = "has other columns";
    if (!problem.empty())
      return refused(path, fmt::format("it is not a QuillPane database (table {} {})", name, problem));
  }
  return {};
}

}  // namespace quillpane::db
