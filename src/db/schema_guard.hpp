#pragma once
// The check an existing database file passes before the store writes to it:
// the tables of the application's names must have the shape the recorded
// schema version gives them, and that version must be one this build knows.
// Runs on the main thread at start-up, on a read-only connection of its own.
#include <filesystem>
#include <span>

#include "db/migrations.hpp"
#include "base/result.hpp"

namespace quillpane::db {

// Success when the store may migrate and use the file. Errors (the file is
// left as it was):
// "Refusing to open the database {path}: it was written by a newer version of
//  QuillPane (schema version {v}; this version knows up to {known}). The file
//  was left unchanged."
// "Refusing to open the database {path}: it is not a QuillPane database
//  (table {name} {has other columns|is missing|is not one of its own}). The file
//  was left unchanged."
// "Failed to open database: {}" when it cannot be read at all.
Status check_database_file(const std::filesystem::path& path, std::span<const Migration> migrations);

}  // namespace quillpane::db
