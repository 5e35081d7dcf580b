#pragma once
// First-run import of the JSON files the application kept before the database.
#include <filesystem>

#include "db/connection.hpp"
#include "lib/result.hpp"

namespace quillpane::db {

// Copies the legacy JSON files of `data_dir` into the freshly migrated tables.
// Runs inside the transaction the caller opened and opens none itself; the
// caller commits on success and rolls back on failure.
Status import_json_inner(const std::filesystem::path& data_dir, Connection& connection);

}  // namespace quillpane::db
