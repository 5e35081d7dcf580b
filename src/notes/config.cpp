/*
 * Loads and saves the notes board as rows spread over several SQLite tables. get() runs the
 * loaders inside one read transaction, and each loader turns trouble into missing data instead of
 * an error. save() goes the other way: write_board clears each table and inserts the new rows
 * inside a transaction, and the first failure undoes it all. List order survives through
 * sort_order or through the order of insertion. Display settings are stored as texts that the
 * *_from_stored functions turn back into values.
 */
#include "notes/config.hpp"

#include <algorithm>
#include <charconv>

#include "config/columns.hpp"
#include "config/json_text.hpp"
#include "config/owner_notes.hpp"
#include "db/database.hpp"
#include "db/read_transaction.hpp"

namespace quillpane::notes::config {
namespace {

namespace columns = quillpane::config::columns;
namespace storage = quillpane::config::storage;

// Returns the categories without their values, which get() fills in afterwards.
std::vector<NoteCategory> load_categories(db::Connection& connection) {
  std::vector<NoteCategory> categories;
  auto statement =
      connection.prepare("SELECT id, name, sort_order, created_at FROM note_categories ORDER BY sort_order, rowid");
  if (!statement) return categories;
  for (;;) {
    auto row = statement->step();
    // The end of the rows and a failing step look the same here: both return what has been read so
    // far.
    if (!row || !*row) return categories;
    auto id = columns::text(*statement, 0);
    auto name = columns::text(*statement, 1);
    auto created_at = columns::text(*statement, 3);
    // A row with an unreadable column is skipped and the rest still load.
    if (!id || !name || !created_at) continue;
    // The empty braces stand for the values. sort_order is not kept as a field; the position in
    // the vector replaces it.
    categories.push_back({std::move(id).value(), std::move(name).value(), {}, std::move(created_at).value()});
  }
}

std::vector<std::string> load_pinned_projects(db::Connection& connection) {
  std::vector<std::string> ids;
  // rowid order is the order the last save inserted them in.
  auto statement = connection.prepare("SELECT project_id FROM note_pinned_projects ORDER BY rowid");
  if (!statement) return ids;
  for (;;) {
    auto row = statement->step();
    if (!row || !*row) return ids;
    if (auto id = columns::text(*statement, 0)) ids.push_back(std::move(id).value());
  }
}

// One statement of a save: prepared, bound by `bind`, run; its failure becomes
// `prefix` and SQLite's message.
template <class Bind>
Status run_step(db::Connection& connection, db::Statement* reuse, const char* sql, const char* prefix, Bind bind) {
  // Holds a statement prepared just for this call; it must outlive the branch below, because
  // `reuse` then points into it.
  std::optional<db::Statement> own;
  if (!reuse) {
    auto prepared = connection.prepare(sql);
    if (!prepared) return err(prefix + prepared.error());
    own.emplace(std::move(prepared).value());
    reuse = &*own;
  }
  // SQLite refuses to bind to a statement that has been stepped and not reset, so a reused one is
  // reset before each row.
  reuse->reset();
  if (auto bound = bind(*reuse); !bound) return err(prefix + bound.error());
  if (auto done = reuse->execute(); !done) return err(prefix + done.error());
  return {};
}

Status no_parameters(db::Statement&) { return {}; }

// A statement prepared once and run for each row of one kind.
class Repeated {
 public:
  Repeated(db::Connection& connection, const char* sql, const char* prefix)
      : connection_(connection), sql_(sql), prefix_(prefix) {}
  template <class Bind>
  Status run(Bind bind) {
    // Prepared on the first row, so an empty list prepares nothing and cannot fail here.
    if (!statement_) {
      auto prepared = connection_.prepare(sql_);
      if (!prepared) return err(prefix_ + prepared.error());
      statement_.emplace(std::move(prepared).value());
    }
    // The statement is passed in, so run_step skips its own preparation and only resets, binds and
    // executes.
    return run_step(connection_, &*statement_, sql_, prefix_, bind);
  }

 private:
  db::Connection& connection_;
  const char* sql_;
  const char* prefix_;
  std::optional<db::Statement> statement_;
};

// Must run inside a transaction, as save() does: it deletes before it inserts, and a failure
// returns at once with the tables half written.
Status write_board(db::Connection& c, const NotesConfig& config) {
  // Values are deleted before categories and inserted after their own category, so no step of the
  // rewrite leaves a value pointing to a missing category.
  if (auto done = run_step(c, nullptr, "DELETE FROM note_category_values", "Failed to clear category values: ", no_parameters);
      !done)
    return done;
  if (auto done = run_step(c, nullptr, "DELETE FROM note_categories", "Failed to clear categories: ", no_parameters); !done)
    return done;
  Repeated category(c, "INSERT INTO note_categories (id, name, sort_order, created_at) VALUES (?1, ?2, ?3, ?4)",
                    "Failed to save category: ");
  Repeated value(c,
                 "INSERT INTO note_category_values (id, category_id, label, color, icon, short_text, sort_order) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 "Failed to save category value: ");
  int64_t i = 0;
  for (const auto& cat : config.categories) {
    // The position in the list becomes sort_order, which load_categories sorts by: three
    // categories get 0, 1 and 2.
    const int64_t index = i++;
    if (auto done = category.run([&](db::Statement& st) -> Status {
          // The braced list runs all the binds from left to right before the loop looks at the
          // first result; the loop then returns the first failure.
          for (const auto& b : {st.bind_text(1, cat.id), st.bind_text(2, cat.name), st.bind_int64(3, index),
                                st.bind_text(4, cat.created_at)})
            if (!b) return b;
          return {};
        });
        !done)
      return done;
    // Restarts for each category: two categories with two values each store 0, 1 and again 0, 1.
    // That is enough, because values are loaded one category at a time.
    int64_t j = 0;
    for (const auto& v : cat.values) {
      const int64_t position = j++;
      if (auto done = value.run([&](db::Statement& st) -> Status {
            for (const auto& b : {st.bind_text(1, v.id), st.bind_text(2, cat.id), st.bind_text(3, v.label),
                                  st.bind_text(4, v.color), st.bind_optional_text(5, v.icon),
                                  st.bind_optional_text(6, v.short_text), st.bind_int64(7, position)})
              if (!b) return b;
            return {};
          });
          !done)
        return done;
    }
  }

  if (auto done = run_step(c, nullptr, "DELETE FROM note_pinned_projects", "Failed to clear pinned projects: ", no_parameters);
      !done)
    return done;
  // No position is stored. The table was just emptied, so reading by rowid gives back the order of
  // these inserts.
  Repeated pinned(c, "INSERT INTO note_pinned_projects (project_id) VALUES (?1)", "Failed to save pinned project: ");
  for (const auto& id : config.pinned_project_ids) {
    TRY(pinned.run([&](db::Statement& st) { return st.bind_text(1, id); }));
  }

  // The notes table also holds rows of other owner types, so the delete is limited to the
  // unassigned ones.
  if (auto done = run_step(c, nullptr, "DELETE FROM notes WHERE owner_type = 'unassigned'",
                      "Failed to clear unassigned notes: ", no_parameters);
      !done)
    return done;
  if (!config.unassigned_notes.empty()) {
    auto inserter = storage::NoteInserter::prepare(c, storage::kUnassignedOwner);
    if (!inserter) return err("Failed to save unassigned note: " + inserter.error());
    // Unassigned notes have no owner id, hence nullopt; get() loads them with the same pair of
    // arguments.
    if (auto done = inserter->insert_all(std::nullopt, config.unassigned_notes); !done)
      return err("Failed to save unassigned note: " + done.error());
  }

  if (auto done =
          run_step(c, nullptr, "DELETE FROM active_category_filters", "Failed to clear category filters: ", no_parameters);
      !done)
    return done;
  Repeated filter(c, "INSERT INTO active_category_filters (category_id, value_id) VALUES (?1, ?2)",
                  "Failed to save category filter: ");
  // One row is written for each category and value pair. A category with an empty value list
  // writes no row and is therefore absent from the next load.
  for (const auto& [category_id, value_ids] : config.active_category_filters) {
    for (const auto& value_id : value_ids) {
      if (auto done = filter.run([&](db::Statement& st) -> Status {
            TRY(st.bind_text(1, category_id));
            return st.bind_text(2, value_id);
          });
          !done)
        return done;
    }
  }

  if (auto done = run_step(c, nullptr, "DELETE FROM note_config", "Failed to clear note config: ", no_parameters); !done)
    return done;
  // The key is part of the SQL text and only the value is bound, so each setting brings its own
  // statement and error prefix.
  auto setting = [&](const char* sql, const char* prefix, const std::string& text) {
    return run_step(c, nullptr, sql, prefix, [&](db::Statement& st) { return st.bind_text(1, text); });
  };
  // An unset option writes no row. With the table cleared above, it reads back as absent, not as a
  // default.
  if (config.sort_by) {
    if (auto done = setting("INSERT INTO note_config (key, value) VALUES ('sortBy', ?1)", "Failed to save sortBy: ",
                            nlohmann::json(*config.sort_by).dump());
        !done)
      return done;
  }
  if (config.sort_direction) {
    if (auto done = setting("INSERT INTO note_config (key, value) VALUES ('sortDirection', ?1)",
                            "Failed to save sortDirection: ", nlohmann::json(*config.sort_direction).dump());
        !done)
      return done;
  }
  if (config.min_column_width) {
    if (auto done = setting("INSERT INTO note_config (key, value) VALUES ('minColumnWidth', ?1)",
                            "Failed to save minColumnWidth: ", std::to_string(*config.min_column_width));
        !done)
      return done;
  }
  if (config.show_category_filters) {
    if (auto done = setting("INSERT INTO note_config (key, value) VALUES ('showCategoryFilters', ?1)",
                            "Failed to save showCategoryFilters: ", *config.show_category_filters ? "true" : "false");
        !done)
      return done;
  }
  return {};
}

}  // namespace

// A missing key, a failing query and an unreadable value all give nullopt; callers cannot tell
// them apart.
std::optional<std::string> load_config_value(db::Connection& connection, std::string_view key) {
  auto statement = connection.prepare("SELECT value FROM note_config WHERE key = ?1");
  if (!statement || !statement->bind_text(1, key)) return std::nullopt;
  auto row = statement->step();
  if (!row || !*row) return std::nullopt;
  auto value = columns::text(*statement, 0);
  if (!value) return std::nullopt;
  return std::move(value).value();
}

// An unknown category and a failing query both give an empty list.
std::vector<NoteCategoryValue> load_category_values(db::Connection& connection, const std::string& category_id) {
  std::vector<NoteCategoryValue> values;
  auto statement = connection.prepare(
      "SELECT id, label, color, icon, short_text FROM note_category_values WHERE category_id = ?1 "
      "ORDER BY sort_order, rowid");
  if (!statement || !statement->bind_text(1, category_id)) return values;
  for (;;) {
    auto row = statement->step();
    if (!row || !*row) return values;
    auto id = columns::text(*statement, 0);
    auto label = columns::text(*statement, 1);
    auto color = columns::text(*statement, 2);
    auto icon = columns::optional_text(*statement, 3);
    auto short_text = columns::optional_text(*statement, 4);
    // For icon and short_text this asks whether the read failed, not whether the column is NULL; a
    // NULL stays an empty optional and the row is kept.
    if (!id || !label || !color || !icon || !short_text) continue;
    values.push_back({std::move(id).value(), std::move(label).value(), std::move(color).value(),
                      std::move(icon).value(), std::move(short_text).value()});
  }
}

CategoryFilters load_active_filters(db::Connection& connection) {
  CategoryFilters filters;
  // rowid order is the order the last save inserted them in.
  auto statement = connection.prepare("SELECT category_id, value_id FROM active_category_filters ORDER BY rowid");
  if (!statement) return filters;
  for (;;) {
    auto row = statement->step();
    if (!row || !*row) return filters;
    auto category_id = columns::text(*statement, 0);
    auto value_id = columns::text(*statement, 1);
    if (!category_id || !value_id) continue;
    // Groups the rows by category in order of first appearance: (a,1), (b,2), (a,3) become a:
    // [1,3] and b: [2].
    auto it = std::find_if(filters.begin(), filters.end(), [&](const auto& f) { return f.first == *category_id; });
    // Inserting may move the vector's elements, so the iterator is taken from what insert returns.
    if (it == filters.end()) it = filters.insert(filters.end(), {*category_id, {}});
    it->second.push_back(std::move(value_id).value());
  }
}

// Each path returns a text, so a stored row never reads back as an absent setting.
std::optional<std::string> sort_text_from_stored(std::string_view stored) {
  // Written as a JSON string; read back as one, so escapes are undone. Text
  // that is not a JSON string (an old import of another kind of value) keeps
  // the lenient reading: surrounding quotes dropped.
  if (auto parsed = quillpane::config::parse_exact(stored); parsed && parsed->is_string()) {
    return parsed->get<std::string>();
  }
  // Reached by bare text or by JSON of another kind: name stays name, 42 becomes the text 42, and
  // ""name"" loses both pairs of quotes.
  const auto first = stored.find_first_not_of('"');
  // Text that is empty or made only of quotes gives an empty string.
  if (first == std::string_view::npos) return std::string();
  const auto last = stored.find_last_not_of('"');
  return std::string(stored.substr(first, last - first + 1));
}

std::optional<uint32_t> column_width_from_stored(std::string_view stored) {
  // from_chars does not accept a plus sign, so one is removed: "+300" reads as 300, while "++3"
  // fails the digit check below.
  if (!stored.empty() && stored.front() == '+') stored.remove_prefix(1);
  if (stored.empty() || stored.front() < '0' || stored.front() > '9') return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  // The whole text has to be the number and fit 32 bits: "300px" stops early and "4294967296" is
  // out of range, and both give nullopt.
  if (ec != std::errc() || end != stored.data() + stored.size()) return std::nullopt;
  return value;
}

// Exact match only: "True" or "1" gives nullopt, which stays distinct from a stored false.
std::optional<bool> flag_from_stored(std::string_view stored) {
  if (stored == "true") return true;
  if (stored == "false") return false;
  return std::nullopt;
}

NotesConfig get() {
  return db::with_connection([](db::Connection& connection) {
    // One read transaction keeps the queries on the same state of the database, so a category and
    // its values belong together.
    return db::in_read_transaction(connection, [&] {
      NotesConfig config;
      config.categories = load_categories(connection);
      for (auto& category : config.categories) category.values = load_category_values(connection, category.id);
      config.pinned_project_ids = load_pinned_projects(connection);
      // If the notes cannot be loaded, the list stays empty and the other parts still load.
      if (auto notes = storage::load_notes_for_owner(connection, storage::kUnassignedOwner, std::nullopt)) {
        config.unassigned_notes = std::move(notes).value();
      }
      config.active_category_filters = load_active_filters(connection);
      if (auto text = load_config_value(connection, "sortBy")) config.sort_by = sort_text_from_stored(*text);
      if (auto text = load_config_value(connection, "sortDirection")) config.sort_direction = sort_text_from_stored(*text);
      // Text that is not a valid width leaves the setting absent, just as a missing row does.
      if (auto text = load_config_value(connection, "minColumnWidth")) config.min_column_width = column_width_from_stored(*text);
      if (auto text = load_config_value(connection, "showCategoryFilters")) config.show_category_filters = flag_from_stored(*text);
      return config;
    });
  });
}

Status save(const NotesConfig& config) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    if (auto begun = connection.execute_batch("BEGIN;"); !begun)
      return err("Failed to begin notes config transaction: " + begun.error());
    // By now some tables may already be emptied; the rollback brings their rows back.
    if (auto written = write_board(connection, config); !written) {
      (void)connection.execute_batch("ROLLBACK;");
      // The result of the rollback is dropped so that the caller sees the step that failed first.
      return written;
    }
    // SQLite can refuse a commit and leave the transaction open. Without the rollback, the next
    // BEGIN on this connection would fail.
    if (auto committed = connection.execute_batch("COMMIT;"); !committed) {
      (void)connection.execute_batch("ROLLBACK;");
      return err("Failed to commit notes config: " + committed.error());
    }
    return {};
  });
}

}  // namespace quillpane::notes::config
