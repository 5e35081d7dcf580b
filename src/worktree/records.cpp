/*
 * Moves WorktreeConfig records between the page's JSON, memory and the `worktrees` table. JSON
 * input is checked field by field before a record is returned, and rows pass through read_row,
 * which decodes columns by position. The db_ functions do their work inside db::with_connection
 * and return the first failing step as an error text that names the operation. Saving replaces a
 * whole row, whereas saving an order touches only sort_order.
 */
#include "db/collect_rows.hpp"
#include "worktree/records.hpp"

#include "db/database.hpp"
#include "base/args.hpp"

namespace quillpane::worktree {

namespace {

// read_row reads these columns by index, 0 for id up to 8 for updated_at, so the two must change
// together. The trailing space is needed because the callers append "FROM" directly.
constexpr const char* kColumns =
    "SELECT id, project_id, branch_name, path, layout, starred, sort_order, created_at, updated_at ";

Error invalid_type(const nlohmann::json& v, const std::string& expected) {
  return err(args::mismatch(v, expected));
}

// Decodes the row the statement currently stands on. TRY returns the first column error at once,
// so the record is filled only after the columns have been read and the order has been checked.
Result<WorktreeConfig> read_row(db::Statement& row) {
  WorktreeConfig config;
  auto id = TRY(row.read_text(0));
  auto project_id = TRY(row.read_text(1));
  auto branch_name = TRY(row.read_text(2));
  auto path = TRY(row.read_text(3));
  auto layout = TRY(row.read_optional_text(4));
  auto starred = TRY(row.read_int64(5));
  auto sort_order = TRY(row.read_int64(6));
  // SQLite integers have 64 bits but the field has 32. Without this check the cast below would
  // turn 3000000000 into -1294967296 instead of failing.
  if (sort_order < INT32_MIN || sort_order > INT32_MAX) {
    return err("Integer " + std::to_string(sort_order) + " is out of range at index 6");
  }
  auto created_at = TRY(row.read_text(7));
  auto updated_at = TRY(row.read_text(8));

  config.id = std::move(id);
  config.project_id = std::move(project_id);
  config.branch_name = std::move(branch_name);
  config.path = std::move(path);
  // A broken layout never fails a read: it reads as none.
  if (layout) config.layout = nlohmann::json::parse(*layout, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a failed parse yields a discarded value, which is not the same as null. A
  // NULL column skips the parse and keeps the default null, so both cases end up alike.
  if (config.layout.is_discarded()) config.layout = nullptr;
  config.starred = starred != 0;
  config.sort_order = static_cast<int32_t>(sort_order);
  config.created_at = std::move(created_at);
  config.updated_at = std::move(updated_at);
  return config;
}

}  // namespace

// The keys come out in the order listed here. Those inside `layout` come out sorted, because that
// field is a plain nlohmann::json.
void to_json(nlohmann::ordered_json& j, const WorktreeConfig& config) {
  j = nlohmann::ordered_json{{"id", config.id},
                             {"projectId", config.project_id},
                             {"branchName", config.branch_name},
                             {"path", config.path},
                             {"layout", nlohmann::ordered_json(config.layout)},
                             {"starred", config.starred},
                             {"sortOrder", config.sort_order},
                             {"createdAt", config.created_at},
                             {"updatedAt", config.updated_at}};
}

// Works in two passes over the text fields: the first checks the kinds of those present, the
// second looks for absent ones. The record is returned only when both passes succeed.
Result<WorktreeConfig> worktree_config_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return invalid_type(value, "struct WorktreeConfig");
  WorktreeConfig config;
  // Ties a JSON key to the field it fills. The pointers refer to the local `config`, so they must
  // not outlive this call.
  struct TextField {
    const char* key;
    std::string* target;
  };
  // Wrong kinds are reported before missing keys, in the record's key order.
  if (auto it = value.find("layout"); it != value.end()) config.layout = *it;
  // Only an absent key keeps the default. A key that is present with null reaches read_bool and is
  // an error.
  if (auto it = value.find("starred"); it != value.end()) {
    auto starred = TRY(args::read_bool(*it));
    config.starred = starred;
  }
  if (auto it = value.find("sortOrder"); it != value.end()) {
    auto order = TRY(args::Kind<int32_t>::read(*it));
    config.sort_order = order;
  }
  const TextField texts[] = {{"id", &config.id},
                             {"projectId", &config.project_id},
                             {"branchName", &config.branch_name},
                             {"path", &config.path},
                             {"createdAt", &config.created_at},
                             {"updatedAt", &config.updated_at}};
  for (const auto& field : texts) {
    auto it = value.find(field.key);
    // Absence is left to the second pass, so {"path": 5} is reported as a wrong kind for `path`
    // and not as a missing `id`.
    if (it == value.end()) continue;
    auto text = TRY(args::read_string(*it));
    *field.target = std::move(text);
  }
  for (const auto& field : texts) {
    if (!value.contains(field.key)) return err(std::string("missing field `") + field.key + "`");
  }
  return config;
}

// All or nothing: the first bad item ends the read, and its error is passed on without the item's
// position. An empty array gives an empty list.
Result<std::vector<WorktreeConfig>> worktree_configs_from_json(const nlohmann::json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<WorktreeConfig> records;
  records.reserve(value.size());
  for (const auto& item : value) {
    auto record = TRY(worktree_config_from_json(item));
    records.push_back(std::move(record));
  }
  return records;
}

Result<std::vector<WorktreeConfig>> db_list(const std::string& project_id) {
  return db::with_connection([&](db::Connection& connection) -> Result<std::vector<WorktreeConfig>> {
    // Equal sort orders are settled by created_at. That column is compared as text, which follows
    // time as long as the timestamps share one ISO format.
    auto statement = connection.prepare(std::string(kColumns) +
                                        "FROM worktrees WHERE project_id = ?1 ORDER BY sort_order, created_at");
    if (!statement) return err("Failed to prepare worktrees query: " + statement.error());
    if (auto bound = statement->bind_text(1, project_id); !bound) {
      return err("Failed to query worktrees: " + bound.error());
    }
    // One unreadable row fails the whole list; it is not skipped.
    return db::collect_rows<WorktreeConfig>(*statement, read_row, "Failed to collect worktrees: ");
  });
}

Result<std::optional<WorktreeConfig>> db_get(const std::string& id) {
  return db::with_connection([&](db::Connection& connection) -> Result<std::optional<WorktreeConfig>> {
    auto statement = connection.prepare(std::string(kColumns) + "FROM worktrees WHERE id = ?1");
    if (!statement) return err("Failed to prepare worktree query: " + statement.error());
    if (auto bound = statement->bind_text(1, id); !bound) {
      return err("Failed to query worktree: " + bound.error());
    }
    auto row = statement->step();
    if (!row) return err("Failed to query worktree: " + row.error());
    // The Result tells whether the step worked, the value inside it whether there was a row. An
    // unknown id is therefore an empty optional and not an error.
    if (!*row) return std::optional<WorktreeConfig>();
    auto record = read_row(*statement);
    if (!record) return err("Failed to query worktree: " + record.error());
    return std::optional<WorktreeConfig>(std::move(*record));
  });
}

// The caller must pass a complete record: an existing row with the same id is replaced, so a field
// left at its default overwrites the stored value.
Status db_save(const WorktreeConfig& config) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    auto statement = connection.prepare(
        "INSERT OR REPLACE INTO worktrees (id, project_id, branch_name, path, layout, starred, "
        "sort_order, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!statement) return err("Failed to save worktree: " + statement.error());
    // A null layout is stored as SQL NULL, not as the JSON text "null".
    const std::optional<std::string> layout =
        config.layout.is_null() ? std::nullopt : std::optional<std::string>(config.layout.dump());
    // `bound` keeps the first failure, since a later bind runs only while it is ok. Parameters
    // count from 1 but columns are read from 0, so layout is 5 here and 4 in read_row.
    Status bound = statement->bind_text(1, config.id);
    if (bound) bound = statement->bind_text(2, config.project_id);
    if (bound) bound = statement->bind_text(3, config.branch_name);
    if (bound) bound = statement->bind_text(4, config.path);
    if (bound) bound = statement->bind_optional_text(5, layout);
    if (bound) bound = statement->bind_int64(6, config.starred ? 1 : 0);
    if (bound) bound = statement->bind_int64(7, config.sort_order);
    if (bound) bound = statement->bind_text(8, config.created_at);
    if (bound) bound = statement->bind_text(9, config.updated_at);
    if (!bound) return err("Failed to save worktree: " + bound.error());
    if (auto done = statement->execute(); !done) return err("Failed to save worktree: " + done.error());
    return {};
  });
}

// An id that matches no row is still a success, because the statement runs and deletes nothing.
Status db_delete(const std::string& id) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    auto statement = connection.prepare("DELETE FROM worktrees WHERE id = ?1");
    if (!statement) return err("Failed to delete worktree: " + statement.error());
    if (auto bound = statement->bind_text(1, id); !bound) return err("Failed to delete worktree: " + bound.error());
    if (auto done = statement->execute(); !done) return err("Failed to delete worktree: " + done.error());
    return {};
  });
}

// The position in the list becomes the sort order; of each record only the id is used. An unknown
// id updates no row but still takes up its position, so the stored numbers can have gaps.
Status db_save_order(const std::vector<WorktreeConfig>& worktrees) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    // One update per record and no transaction: a failure keeps the updates before it.
    for (std::size_t i = 0; i < worktrees.size(); ++i) {
      auto statement = connection.prepare("UPDATE worktrees SET sort_order = ?1 WHERE id = ?2");
      if (!statement) return err("Failed to update worktree sort order: " + statement.error());
      Status bound = statement->bind_int64(1, static_cast<int64_t>(i));
      if (bound) bound = statement->bind_text(2, worktrees[i].id);
      if (!bound) return err("Failed to update worktree sort order: " + bound.error());
      if (auto done = statement->execute(); !done) {
        return err("Failed to update worktree sort order: " + done.error());
      }
    }
    return {};
  });
}

}  // namespace quillpane::worktree
