#pragma once
// The notes board's configuration in tables note_categories,
// note_category_values, note_pinned_projects, active_category_filters,
// note_config and the unassigned rows of notes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "base/result.hpp"
#include "notes/config_record.hpp"

namespace quillpane::notes::config {

// Never fails: a query that fails or a row that cannot be read leaves that
// part empty or absent. Takes the database lock.
NotesConfig get();

// Rewrites every board table from `config` in one transaction: the first
// failing step rolls everything back and the board keeps what it had.
Status save(const NotesConfig& config);

// Loaders used by get(), on its locked connection.
std::optional<std::string> load_config_value(db::Connection& connection, std::string_view key);
std::vector<NoteCategoryValue> load_category_values(db::Connection& connection, const std::string& category_id);
CategoryFilters load_active_filters(db::Connection& connection);

// How the display settings are read back from their note_config texts.
std::optional<std::string> sort_text_from_stored(std::string_view stored);
std::optional<uint32_t> column_width_from_stored(std::string_view stored);
std::optional<bool> flag_from_stored(std::string_view stored);

}  // namespace quillpane::notes::config
