#pragma once
// First-run import of the JSON files the application kept before the database.
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/connection.hpp"
#include "base/result.hpp"

namespace quillpane::db {

// Copies the legacy JSON files of `data_dir` into the freshly migrated tables.
// Runs inside the transaction the caller opened and opens none itself; the
// caller commits on success and rolls back on failure.
Status import_json_inner(const std::filesystem::path& data_dir, Connection& connection);

// The parsed value of one legacy file; none when it is absent (silently) or
// cannot be read or parsed (with a warning). Such a file is passed over.
std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path);

// Writes the notes of one owner; the unassigned owner has no owner id.
Status import_notes_array(Connection& connection, const nlohmann::json& notes, std::string_view owner_type,
                          const std::optional<std::string>& owner_id);

// The notes board's file: categories, pinned projects, unassigned notes,
// filters and display settings.
Status import_notes_config(Connection& connection, const nlohmann::json& config);

}  // namespace quillpane::db
