#pragma once
// Helpers shared by the database tests: throwaway folders and compact reads.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace quillpane::db::testing {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillpane-db-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every row of `sql`, its columns joined by "|" (NULL written as "NULL").
// Throws on any failure so a broken query cannot pass as an empty result.
inline std::vector<std::string> query_rows(Connection& connection, std::string_view sql) {
  auto statement = connection.prepare(sql);
  if (!statement) throw std::runtime_error(statement.error());
  std::vector<std::string> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) throw std::runtime_error(row.error());
    if (!*row) return rows;
    std::string line;
    for (int i = 0; i < statement->column_count(); ++i) {
      if (i) line += '|';
      line += statement->column_is_null(i) ? "NULL" : statement->column_text(i);
    }
    rows.push_back(std::move(line));
  }
}

// The rows of `sql` joined by ",".
inline std::string query_joined(Connection& connection, std::string_view sql) {
  std::string out;
  for (const auto& row : query_rows(connection, sql)) {
    if (!out.empty()) out += ',';
    out += row;
  }
  return out;
}

inline Connection open_or_throw(const std::filesystem::path& path) {
  auto connection = Connection::open(path);
  if (!connection) throw std::runtime_error(connection.error());
  return std::move(connection).value();
}

inline void exec_or_throw(Connection& connection, std::string_view sql) {
  if (auto done = connection.execute_batch(sql); !done) throw std::runtime_error(done.error());
}

}  // namespace quillpane::db::testing
