#pragma once
// The process-wide database: one connection behind one mutex, opened and
// migrated once at start-up, then shared by every store operation.
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <utility>

#include "db/connection.hpp"
#include "db/import_json.hpp"
#include "db/migrations.hpp"
#include "base/fatal.hpp"
#include "base/once_cell.hpp"
#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::db {

inline constexpr const char* kDatabaseFileName = "quillpane.db";
inline constexpr const char* kNotInitializedMessage =
    "Database not initialized. Call db::init() first.";

class Database {
 public:
  explicit Database(Connection connection) : connection_(std::move(connection)) {}

  // Runs `operation(Connection&)` holding the lock for its whole run. The lock
  // is not re-entrant: an operation must never start another one.
  template <class F>
  decltype(auto) with_connection(F&& operation) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(operation)(connection_);
  }

 private:
  std::mutex mutex_;
  Connection connection_;
};

// Set once by init(); never replaced or closed while the process runs.
extern OnceCell<Database> DATABASE;

// The access rule of every store operation. Using the store before init() is
// a programming error and ends the process.
template <class F>
decltype(auto) with_connection(F&& operation) {
  Database* database = DATABASE.get();
  if (!database) fatal(kNotInitializedMessage);
  return database->with_connection(std::forward<F>(operation));
}

using ImportFunction = std::function<Status(const std::filesystem::path&, Connection&)>;

// Everything init() does after finding the data folder: creates the folder,
// refuses an existing file that is not ours or too new (check_database_file),
// opens the database file, switches on WAL and foreign keys, applies the
// migrations and, when the file did not exist before, runs `import` in one
// transaction (its failure is logged and rolled back, never returned). The
// error text is the message start-up stops with.
Result<Connection> open_database(const std::filesystem::path& data_dir,
                                 std::span<const Migration> migrations = MIGRATIONS,
                                 const ImportFunction& import = import_json_inner);

// Opens the store in the application-data folder and fills DATABASE; a second
// call keeps the first connection. Any failure but the import's ends the process.
void init(shell::Shell& app);

}  // namespace quillpane::db
