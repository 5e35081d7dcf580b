/*
 * Copies the legacy JSON files into the database tables through one connection.
 * import_json_inner() reads each file and hands the parsed value to the importer for its shape,
 * which turns entries into rows through Insert and run(). A file that is missing or cannot be read
 * or parsed is skipped, whereas a wrong top-level shape, a list entry that should be an object or
 * a failed insert stops the import with an error. Nothing here begins a transaction, so rows
 * written before an error stay until the caller rolls back.
 */
#include "db/import_json.hpp"

#include <glib.h>

#include <array>
#include <memory>
#include <string>
#include <variant>

#include "base/logging.hpp"

namespace quillpane::db {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::shared_ptr<spdlog::logger> log() { return logging::get("quillpane_lib::db::import_json"); }

// How the legacy values are read: wrong types never fail, they take defaults.
std::string text_or_empty(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  // A missing key or another type becomes NULL in the database, which stays distinct from an empty
  // string.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string compact(const json& value, const char* fallback) {
  // dump() throws when a string holds invalid UTF-8; the fallback then takes the place of the
  // whole value.
  try {
    return value.dump();
  } catch (const json::exception&) {
    return fallback;
  }
}

// The key's value as compact text when present (null included), else `absent`.
std::string json_text(const json& object, const char* key, const char* absent) {
  auto it = object.find(key);
  // For "layout" with "{}" as the default, a missing key gives {} while an explicit null gives the
  // text null.
  return it == object.end() ? std::string(absent) : compact(*it, absent);
}

bool is_true(const json& object, const char* key) {
  auto it = object.find(key);
  // The type is tested first because get<bool>() throws on another type; 1 and "true" therefore
  // count as false.
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A port is a JSON integer from 0 to 65535; anything else, an out-of-range
// number included, imports as 0 so the project can still be saved later.
int64_t port_of(const json& server) {
  auto it = server.find("port");
  if (it == server.end()) return 0;
  // The parser marks non-negative integers as unsigned, so 8080 passes, while -1, 8080.0, "8080"
  // and 70000 all give 0.
  if (it->is_number_unsigned() && it->get<uint64_t>() <= 65535) return static_cast<int64_t>(it->get<uint64_t>());
  return 0;
}

// Every member whose key is not in `named`, as compact text with sorted keys.
template <size_t N>
std::string extra_text(const json& object, const std::array<const char*, N>& named) {
  json extra = json::object();
  for (const auto& [key, value] : object.items()) {
    bool is_named = false;
    for (const char* name : named) is_named = is_named || key == name;
    // With id among the named keys, {"id":"p","zoom":2} leaves {"zoom":2}. Unknown settings thus
    // survive in the extra column.
    if (!is_named) extra[key] = value;
  }
  return compact(extra, "{}");
}

// Must match the keys import_projects() reads: a column's key missing here would be stored a
// second time in extra, and a key listed but not read would be lost. The size must match too,
// since too few names would leave null pointers for extra_text() to compare. notes and
// pinnedServers are listed because they go to their own tables.
constexpr std::array<const char*, 14> kProjectKeys = {
    "id",    "name",    "rootPath",    "terminalMode", "nativeTerminal", "layout", "color",
    "groupId", "isTemporary", "starred", "createdAt",    "updatedAt",      "notes",  "pinnedServers"};
// The same rule binds this list to import_groups().
constexpr std::array<const char*, 6> kGroupKeys = {"id", "name", "color", "createdAt", "updatedAt", "notes"};

// Binds the values in order to ?1, ?2, ... and runs the statement.
using Value = std::variant<std::string, std::optional<std::string>, int64_t>;

// Values are matched to parameters by position alone, so each caller's list must follow the
// numbering in its SQL.
Status run(Statement& statement, std::initializer_list<Value> values) {
  // Clears the state and bindings left by the previous row, so one statement can serve a whole
  // array.
  statement.reset();
  int index = 1;
  for (const auto& value : values) {
    Status bound;
    if (auto text = std::get_if<std::string>(&value)) {
      bound = statement.bind_text(index, *text);
    } else if (auto optional = std::get_if<std::optional<std::string>>(&value)) {
      bound = statement.bind_optional_text(index, *optional);
    } else {
      bound = statement.bind_int64(index, std::get<int64_t>(value));
    }
    // A failed bind returns before execute(), so a partly bound row is never written.
    if (!bound) return bound;
    ++index;
  }
  return statement.execute();
}

// One statement of the import, prepared on first use and reused for every row.
class Insert {
 public:
  // Keeps a reference and a bare pointer, so the connection and the SQL text must outlive this
  // object.
  Insert(Connection& connection, const char* sql) : connection_(connection), sql_(sql) {}
  Status operator()(std::initializer_list<Value> values) {
    // Preparing waits for the first row, so an empty array prepares nothing, and an error in the
    // SQL surfaces as the error of that first row.
    if (!statement_) {
      auto prepared = TRY(connection_.prepare(sql_));
      statement_.emplace(std::move(prepared));
    }
    return run(*statement_, values);
  }

 private:
  Connection& connection_;
  const char* sql_;
  std::optional<Statement> statement_;
};

// OR IGNORE skips a row that clashes with an existing unique key and reports no error. If a
// project is skipped that way, its notes and servers are still offered to their tables under the
// same id.
Status import_projects(Connection& connection, const json& projects) {
  if (!projects.is_array()) return err("projects.json is not an array");
  Insert project_row(connection,
                     "INSERT OR IGNORE INTO projects (id, name, root_path, terminal_mode, native_terminal, layout, "
                     "color, group_id, is_temporary, sort_order, extra, created_at, updated_at, starred) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  Insert server_row(connection,
                    "INSERT OR IGNORE INTO pinned_servers (id, project_id, url, hostname, port, label, pinned_at) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  // The position in the array becomes the sort order. It advances for ignored rows as well, so
  // gaps are possible.
  int64_t index = 0;
  for (const auto& project : projects) {
    if (!project.is_object()) return err("project entry is not an object");
    const std::string id = text_or_empty(project, "id");
    // Unlike the other texts, a missing or non-string mode becomes "embedded" instead of an empty
    // string.
    auto mode = project.find("terminalMode");
    const std::string terminal_mode =
        mode != project.end() && mode->is_string() ? mode->get<std::string>() : std::string("embedded");
    // These 14 values fill ?1 to ?14. Elements of a braced list are evaluated from left to right,
    // and index++ supplies ?10, the sort order.
    if (auto done = project_row({id, text_or_empty(project, "name"), text_or_empty(project, "rootPath"),
                                 terminal_mode, optional_text(project, "nativeTerminal"),
                                 json_text(project, "layout", "{}"), optional_text(project, "color"),
                                 optional_text(project, "groupId"), int64_t{is_true(project, "isTemporary")},
                                 index++, extra_text(project, kProjectKeys), text_or_empty(project, "createdAt"),
                                 text_or_empty(project, "updatedAt"), int64_t{is_true(project, "starred")}});
        !done)
      return err("Failed to import project " + id + ": " + done.error());
    // Notes that are missing or not an array are passed over, while a non-object inside the array
    // fails the import.
    if (auto notes = project.find("notes"); notes != project.end() && notes->is_array()) {
      TRY(import_notes_array(connection, *notes, "project", id));
    }
    if (auto servers = project.find("pinnedServers"); servers != project.end() && servers->is_array()) {
      for (const auto& server : *servers) {
        if (!server.is_object()) return err("pinned server is not an object");
        // The second value is the id of the enclosing project, which ties the server to it.
        if (auto done = server_row({text_or_empty(server, "id"), id, text_or_empty(server, "url"),
                                    text_or_empty(server, "hostname"), port_of(server),
                                    optional_text(server, "label"), text_or_empty(server, "pinnedAt")});
            !done)
          return err("Failed to import pinned server: " + done.error());
      }
    }
  }
  return {};
}

// Works like import_projects(), with the array position as sort order and unnamed keys kept in
// extra.
Status import_groups(Connection& connection, const json& groups) {
  if (!groups.is_array()) return err("groups.json is not an array");
  Insert group_row(connection,
                   "INSERT OR IGNORE INTO groups (id, name, color, sort_order, extra, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  int64_t index = 0;
  for (const auto& group : groups) {
    if (!group.is_object()) return err("group entry is not an object");
    const std::string id = text_or_empty(group, "id");
    if (auto done = group_row({id, text_or_empty(group, "name"), optional_text(group, "color"), index++,
                               extra_text(group, kGroupKeys), text_or_empty(group, "createdAt"),
                               text_or_empty(group, "updatedAt")});
        !done)
      return err("Failed to import group " + id + ": " + done.error());
    if (auto notes = group.find("notes"); notes != group.end() && notes->is_array()) {
      // The owner type "group" separates these notes from a project's notes, even if both owners
      // had the same id.
      TRY(import_notes_array(connection, *notes, "group", id));
    }
  }
  return {};
}

// Stores a whole document as one text value without checking its shape. The SQL must take a single
// parameter, and failure must end with its own separator because the error is appended directly.
Status import_document(Connection& connection, const char* sql, const json& value, const char* failure) {
  Insert row(connection, sql);
  if (auto done = row({compact(value, "null")}); !done) return err(failure + done.error());
  return {};
}

}  // namespace

std::optional<json> read_json_file(const fs::path& path) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  // A missing file is normal and passes without a log line. Failing to read the metadata for
  // another reason ends here too.
  if (ec || status.type() == fs::file_type::not_found) return std::nullopt;
  gchar* raw = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  // On success GLib allocates raw, which the unique_ptr below frees; on failure there is only the
  // error object to release.
  if (!g_file_get_contents(path.c_str(), &raw, &length, &error)) {
    log()->warn("Failed to read {}: {}", path.string(), error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return std::nullopt;
  }
  std::unique_ptr<gchar, decltype(&g_free)> contents(raw, g_free);
  // This variant also rejects NUL bytes, which the plain GLib check can treat as the end of the
  // text.
  if (!g_utf8_validate_len(contents.get(), length, nullptr)) {
    log()->warn("Failed to read {}: {}", path.string(), "stream did not contain valid UTF-8");
    return std::nullopt;
  }
  try {
    // The length bounds the input, and an empty file is a parse error. A file holding just null
    // does parse, so it returns a JSON null and not nullopt; as projects.json it would then fail
    // as "not an array".
    return json::parse(contents.get(), contents.get() + length);
  } catch (const json::parse_error& e) {
    log()->warn("Failed to parse {}: {}", path.string(), e.what());
    return std::nullopt;
  }
}

// An owner_id of nullopt is bound as NULL, as for unassigned notes. The caller has to make sure
// that notes is an array.
Status import_notes_array(Connection& connection, const json& notes, std::string_view owner_type,
                          const std::optional<std::string>& owner_id) {
  Insert note_row(connection,
                  "INSERT OR IGNORE INTO notes (id, owner_type, owner_id, content, attachments, category_values, "
                  "starred, sort_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  // Counts from 0 in every call, so the sort order is separate for each owner.
  int64_t index = 0;
  for (const auto& note : notes) {
    if (!note.is_object()) return err("note is not an object");
    const std::string id = text_or_empty(note, "id");
    // Missing attachments become [] and missing category values {}, so both columns still hold
    // valid JSON text.
    if (auto done = note_row({id, std::string(owner_type), owner_id, text_or_empty(note, "content"),
                              json_text(note, "attachments", "[]"), json_text(note, "categoryValues", "{}"),
                              int64_t{is_true(note, "starred")}, index++, text_or_empty(note, "createdAt"),
                              text_or_empty(note, "updatedAt")});
        !done)
      return err("Failed to import note " + id + ": " + done.error());
  }
  return {};
}

Status import_notes_config(Connection& connection, const json& config) {
  if (!config.is_object()) return err("notes_config.json is not an object");

  // Each section is optional: one that is missing or has the wrong type is skipped and the others
  // are still imported.
  if (auto categories = config.find("categories"); categories != config.end() && categories->is_array()) {
    // The migrations have already seeded categories, and OR IGNORE keeps an existing row when an
    // imported one clashes with its unique key.
    Insert category_row(connection,
                        "INSERT OR IGNORE INTO note_categories (id, name, sort_order, created_at) "
                        "VALUES (?1, ?2, ?3, ?4)");
    Insert value_row(connection,
                     "INSERT OR IGNORE INTO note_category_values (id, category_id, label, color, icon, short_text, "
                     "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    int64_t index = 0;
    for (const auto& category : *categories) {
      if (!category.is_object()) return err("category is not an object");
      const std::string id = text_or_empty(category, "id");
      if (auto done = category_row({id, text_or_empty(category, "name"), index++, text_or_empty(category, "createdAt")});
          !done)
        return err("Failed to import category " + id + ": " + done.error());
      auto values = category.find("values");
      // A category without a list of values keeps its own row and adds no value rows.
      if (values == category.end() || !values->is_array()) continue;
      // Restarts for each category: two categories with three values each are both numbered 0, 1,
      // 2.
      int64_t position = 0;
      for (const auto& value : *values) {
        if (!value.is_object()) return err("category value is not an object");
        if (auto done = value_row({text_or_empty(value, "id"), id, text_or_empty(value, "label"),
                                   text_or_empty(value, "color"), optional_text(value, "icon"),
                                   optional_text(value, "shortText"), position++});
            !done)
          return err("Failed to import category value: " + done.error());
      }
    }
  }

  if (auto pinned = config.find("pinnedProjectIds"); pinned != config.end() && pinned->is_array()) {
    Insert pinned_row(connection, "INSERT OR IGNORE INTO note_pinned_projects (project_id) VALUES (?1)");
    for (const auto& id : *pinned) {
      // Entries that are not strings are dropped one by one, unlike a category that is not an
      // object, which fails the import.
      if (!id.is_string()) continue;
      if (auto done = pinned_row({id.get<std::string>()}); !done)
        return err("Failed to import pinned project: " + done.error());
    }
  }

  if (auto notes = config.find("unassignedNotes"); notes != config.end() && notes->is_array()) {
    TRY(import_notes_array(connection, *notes, "unassigned", std::nullopt));
  }

  if (auto filters = config.find("activeCategoryFilters"); filters != config.end() && filters->is_object()) {
    Insert filter_row(connection,
                      "INSERT OR IGNORE INTO active_category_filters (category_id, value_id) VALUES (?1, ?2)");
    // Each key is a category id and its array lists the chosen values, so
    // {"type":["bug","feature"]} becomes two rows.
    for (const auto& [category_id, value_ids] : filters->items()) {
      if (!value_ids.is_array()) continue;
      for (const auto& value_id : value_ids) {
        if (!value_id.is_string()) continue;
        if (auto done = filter_row({category_id, value_id.get<std::string>()}); !done)
          return err("Failed to import category filter: " + done.error());
      }
    }
  }

  Insert setting_row(connection, "INSERT OR IGNORE INTO note_config (key, value) VALUES (?1, ?2)");
  for (const char* key : {"sortBy", "sortDirection", "minColumnWidth"}) {
    auto value = config.find(key);
    // A missing key writes no row, whereas an explicit null is stored as the text null.
    if (value == config.end()) continue;
    // Values are kept as JSON text: the number 240 becomes 240, while the string name is stored
    // with its quotation marks.
    if (auto done = setting_row({std::string(key), compact(*value, "null")}); !done)
      return err(std::string("Failed to import note config ") + key + ": " + done.error());
  }
  return {};
}

// Reports success even when no file was found. The first importer error returns at once, so later
// files are not read.
Status import_json_inner(const fs::path& data_dir, Connection& connection) {
  if (auto projects = read_json_file(data_dir / "projects.json")) {
    TRY(import_projects(connection, *projects));
  }
  if (auto groups = read_json_file(data_dir / "groups.json")) {
    TRY(import_groups(connection, *groups));
  }
  if (auto notes_config = read_json_file(data_dir / "notes_config.json")) {
    TRY(import_notes_config(connection, *notes_config));
  }
  if (auto settings = read_json_file(data_dir / "settings.json")) {
    // The fixed id 1 with OR REPLACE keeps a single settings row: an existing one is overwritten,
    // not kept as with the OR IGNORE inserts. Workspaces and themes follow the same pattern.
    if (auto done = import_document(connection, "INSERT OR REPLACE INTO settings (id, data) VALUES (1, ?1)",
                                    *settings, "Failed to import settings: ");
        !done)
      return done;
  }
  if (auto workspaces = read_json_file(data_dir / "workspaces.json")) {
    if (auto done = import_document(connection, "INSERT OR REPLACE INTO workspaces (id, data) VALUES (1, ?1)",
                                    *workspaces, "Failed to import workspaces: ");
        !done)
      return done;
  }
  if (auto themes = read_json_file(data_dir / "custom-themes.json")) {
    if (auto done = import_document(connection, "INSERT OR REPLACE INTO custom_themes (id, data) VALUES (1, ?1)",
                                    *themes, "Failed to import custom themes: ");
        !done)
      return done;
  }
  return {};
}

}  // namespace quillpane::db
