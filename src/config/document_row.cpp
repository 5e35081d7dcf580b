/*
 * Picks fixed SQL by document kind and runs it inside db::with_connection. Reading folds every
 * failure into an empty optional, so a caller cannot tell a missing row from a failed read;
 * writing passes the error on.
 */
#include "config/document_row.hpp"

#include "config/columns.hpp"
#include "db/database.hpp"

namespace quillpane::config {
namespace {

// Table names are fixed here, never taken from input.
const char* select_sql(Document document) {
  switch (document) {
    case Document::Settings: return "SELECT data FROM settings WHERE id = 1";
    case Document::Workspaces: return "SELECT data FROM workspaces WHERE id = 1";
    case Document::CustomThemes: return "SELECT data FROM custom_themes WHERE id = 1";
  }
  // The switch covers each enumerator, so only a value cast from outside the enum gets here.
  return "";
}

const char* replace_sql(Document document) {
  switch (document) {
    case Document::Settings: return "INSERT OR REPLACE INTO settings (id, data) VALUES (1, ?1)";
    case Document::Workspaces: return "INSERT OR REPLACE INTO workspaces (id, data) VALUES (1, ?1)";
    case Document::CustomThemes: return "INSERT OR REPLACE INTO custom_themes (id, data) VALUES (1, ?1)";
  }
  return "";
}

}  // namespace

std::optional<std::string> read_document(Document document) {
  return db::with_connection([&](db::Connection& connection) -> std::optional<std::string> {
    auto statement = connection.prepare(select_sql(document));
    if (!statement) return std::nullopt;
    auto row = statement->step();
    // Two checks in one: the step itself may fail, or it may succeed and report that there is no
    // row.
    if (!row || !*row) return std::nullopt;
    auto text = columns::text(*statement, 0);
    if (!text) return std::nullopt;
    return std::move(text).value();
  });
}

Status write_document(Document document, std::string_view text) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    auto statement = TRY(connection.prepare(replace_sql(document)));
    // TRY returns from the lambda, so after a failed prepare or bind the statement is not
    // executed.
    TRY(statement.bind_text(1, text));
    return statement.execute();
  });
}

}  // namespace quillpane::config
