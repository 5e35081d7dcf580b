/*
 * Opens the database file, brings its schema up to date and, on a first run, imports the legacy
 * JSON files. Control passes from init() through open_database(), which stops at the first failing
 * step and returns its message, and the finished connection ends up in DATABASE. The order is
 * fixed: first run is decided before opening creates the file, and the import follows the
 * migrations because it writes to their tables.
 */
#include "db/database.hpp"

#include <memory>
#include <system_error>

#include "db/schema_guard.hpp"
#include "base/logging.hpp"
#include "storage/data_dir.hpp"

namespace quillpane::db {
namespace {

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::db"); }

Error step_failed(const char* step, const std::string& error) {
  return err(std::string(step) + ": " + error);
}

// The legacy import is all or nothing, and its failure never stops start-up.
Status run_first_run_import(const std::filesystem::path& data_dir, Connection& connection,
                            const ImportFunction& import) {
  log()->info("First run detected — importing from JSON files if present");
  if (auto begun = connection.execute_batch("BEGIN;"); !begun) {
    return step_failed("Failed to begin import transaction", begun.error());
  }
  // The import runs inside the transaction begun above, so it must not begin or end one itself;
  // SQLite does not nest them.
  if (auto imported = import(data_dir, connection); !imported) {
    log()->error("JSON import failed, rolling back: {}", imported.error());
    (void)connection.execute_batch("ROLLBACK;");
    // Success is reported on purpose: the migrated database stays usable, and since its file now
    // exists the import is not tried again.
    return {};
  }
  if (auto committed = connection.execute_batch("COMMIT;"); !committed) {
    return step_failed("Failed to commit import transaction", committed.error());
  }
  log()->info("JSON import completed successfully");
  return {};
}

}  // namespace

// constinit guarantees initialisation before any dynamic initialiser runs, so the cell does not
// depend on the order of other globals.
constinit OnceCell<Database> DATABASE;

Result<Connection> open_database(const std::filesystem::path& data_dir,
                                 std::span<const Migration> migrations,
                                 const ImportFunction& import) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return step_failed("Failed to create data directory", ec.message());

  // First run: the file's metadata cannot be read before opening.
  const auto path = data_dir / kDatabaseFileName;
  auto status = std::filesystem::status(path, ec);
  // Failing to read the metadata for any reason counts as a first run, not just a missing file.
  const bool first_run = ec || status.type() == std::filesystem::file_type::not_found;

  // Anything but a regular file fails to open below, with SQLite's own words.
  if (!first_run && status.type() == std::filesystem::file_type::regular) {
    // Checked ahead of the read-write open, so a refused file is neither switched to WAL nor
    // migrated.
    TRY(check_database_file(path, migrations));
  }
  auto connection = Connection::open(path);
  if (!connection) return step_failed("Failed to open database", connection.error());

  // SQLite ignores a change of foreign_keys inside a transaction, and the setting lasts only for
  // this connection, so it is made here on every open.
  if (auto set = connection->execute_batch("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !set) {
    return step_failed("Failed to set PRAGMAs", set.error());
  }
  if (auto created = connection->execute_batch(kCreateSchemaVersionTable); !created) {
    return step_failed("Failed to create _schema_version table", created.error());
  }
  const uint32_t current = current_schema_version(*connection);
  TRY(apply_migrations(*connection, migrations, current));
  if (first_run) TRY(run_first_run_import(data_dir, *connection, import));
  return connection;
}

void init(shell::Shell& app) {
  auto data_dir = storage::resolve_data_dir(app);
  if (!data_dir) fatal("Failed to get app data dir: " + data_dir.error());
  auto connection = open_database(*data_dir);
  if (!connection) fatal(connection.error());
  DATABASE.set(std::make_unique<Database>(std::move(connection).value()));
}

}  // namespace quillpane::db
