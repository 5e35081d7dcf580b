#pragma once
// The database schema as an ordered list of migrations, and applying them.
#include <cstdint>
#include <span>
#include <string_view>

#include "db/connection.hpp"
#include "base/result.hpp"

namespace quillpane::db {

struct Migration {
  uint32_t version;
  std::string_view sql;  // run as one batch
};

// In ascending version order. Versions 4 and 5 never existed.
extern const std::span<const Migration> MIGRATIONS;

inline constexpr std::string_view kCreateSchemaVersionTable =
    "CREATE TABLE IF NOT EXISTS _schema_version ("
    "version INTEGER PRIMARY KEY, "
    "applied_at TEXT NOT NULL)";

// The largest recorded version; 0 when none is recorded or on any error.
uint32_t current_schema_version(Connection& connection);

// Applies every migration whose version is above `current`, each in its own
// transaction, in list order. `current` is not re-read in between. The error
// text is the one start-up stops with.
Status apply_migrations(Connection& connection, std::span<const Migration> migrations,
                        uint32_t current);

}  // namespace quillpane::db
