#pragma once
// The single-row documents (settings, workspaces, custom themes): one JSON text
// in column `data` of row 1 of their table.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillpane::config {

enum class Document { Settings, Workspaces, CustomThemes };

// The stored text; none when there is no row, the data is not text, or the
// database cannot be read. Takes the database lock.
std::optional<std::string> read_document(Document document);

// Replaces row 1 with `text`; the error is SQLite's message. Takes the lock.
Status write_document(Document document, std::string_view text);

}  // namespace quillpane::config
