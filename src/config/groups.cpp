/*
 * Stores groups in one table and their notes in another, joined by owner type and id. Both save
 * paths end in GroupWriter, which writes the row, clears the old notes and inserts the new ones;
 * they differ in how the sort order is chosen and in the error prefixes. Listing reads groups and
 * notes separately and then hands each group its own notes.
 */
#include "db/collect_rows.hpp"
#include "config/groups.hpp"

#include <optional>

#include "config/columns.hpp"
#include "config/json_text.hpp"
#include "config/owner_notes.hpp"
#include "config/owner_rows.hpp"
#include "config/write_batch.hpp"
#include "db/database.hpp"
#include "db/read_transaction.hpp"

namespace quillpane::config::groups {
namespace {

using storage::NoteInserter;

// Error prefixes, one for each step of a write, so that a single writer can serve both save and
// reorder with different messages.
struct StepTexts {
  const char* row;
  const char* clear_notes;
  const char* notes;
};

constexpr StepTexts kSaveTexts{"Failed to save group: ", "Failed to clear group notes: ",
                               "Failed to save group note: "};
constexpr StepTexts kReorderTexts{"Failed to save group order: ", "Failed to clear group notes during reorder: ",
                                  "Failed to save group note during reorder: "};

// Writes whole groups, preparing each kind of statement once on first use.
class GroupWriter {
 public:
  // Both arguments are kept by reference and must outlive the writer; the texts passed in this
  // file are namespace constants.
  GroupWriter(db::Connection& connection, const StepTexts& texts) : connection_(connection), texts_(texts) {}

  // The order matters: clearing before inserting lets a group save the same note ids again without
  // a clash. Clearing also runs when the group carries no notes, so such a save removes the stored
  // ones. The first failing step ends the write with its own prefix.
  Status write(const ProjectGroup& group, int64_t sort_order) {
    if (auto done = write_row(group, sort_order); !done) return err(texts_.row + done.error());
    if (auto done = clear_notes(group.id); !done) return err(texts_.clear_notes + done.error());
    if (group.notes) {
      // Prepared for the first group that carries a notes list and reused for later ones, so
      // groups without notes never need it.
      if (!notes_) {
        auto prepared = NoteInserter::prepare(connection_, storage::kGroupOwner);
        if (!prepared) return err(texts_.notes + prepared.error());
        notes_.emplace(std::move(prepared).value());
      }
      if (auto done = notes_->insert_all(group.id, *group.notes); !done) return err(texts_.notes + done.error());
    }
    return {};
  }

 private:
  // The pointer leads into the writer's own slot, so it is good only while the writer lives.
  Result<db::Statement*> statement(std::optional<db::Statement>& slot, const char* sql) {
    if (!slot) {
      auto prepared = TRY(connection_.prepare(sql));
      slot.emplace(std::move(prepared));
    }
    // A reused statement has already run for an earlier group, and SQLite refuses new bindings
    // until it is reset. Old bindings survive a reset, so callers must bind every parameter again.
    slot->reset();
    return &*slot;
  }

  Status write_row(const ProjectGroup& g, int64_t sort_order) {
    auto s = TRY(statement(row_,
                           "INSERT OR REPLACE INTO groups (id, name, color, sort_order, extra, created_at, updated_at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    db::Statement& st = *s;
    // The braced list performs all seven binds before the loop looks at the results. A failed bind
    // does not stop the later ones, but the first failure is returned and the row is not written.
    for (const auto& bound : {st.bind_text(1, g.id), st.bind_text(2, g.name), st.bind_optional_text(3, g.color),
                              st.bind_int64(4, sort_order), st.bind_text(5, compact_text(g.extra, "{}")),
                              st.bind_text(6, g.created_at), st.bind_text(7, g.updated_at)})
      if (!bound) return bound;
    return st.execute();
  }

  Status clear_notes(const std::string& id) {
    // The owner type keeps notes of a project with the same id out of the delete.
    auto s = TRY(statement(clear_notes_, "DELETE FROM notes WHERE owner_type = 'group' AND owner_id = ?1"));
    TRY(s->bind_text(1, id));
    return s->execute();
  }

  db::Connection& connection_;
  const StepTexts& texts_;
  std::optional<db::Statement> row_, clear_notes_;
  std::optional<NoteInserter> notes_;
};


Result<ProjectGroup> read_group(const db::Statement& row) {
  ProjectGroup g;
  auto id = TRY(columns::text(row, 0));
  auto name = TRY(columns::text(row, 1));
  auto color = TRY(columns::optional_text(row, 2));
  // Read only as a check: a sort order that is not a 32-bit integer fails the row, though the
  // value itself is not kept.
  TRY(columns::int32(row, 3));
  auto extra = TRY(columns::text(row, 4));
  auto created_at = TRY(columns::text(row, 5));
  auto updated_at = TRY(columns::text(row, 6));
  g.id = std::move(id);
  g.name = std::move(name);
  g.color = std::move(color);
  // Text that is not a JSON object leaves `extra` as the default empty object and does not fail
  // the row.
  if (auto parsed = parse_exact(extra); parsed && parsed->is_object()) g.extra = std::move(*parsed);
  g.created_at = std::move(created_at);
  g.updated_at = std::move(updated_at);
  return g;
}

}  // namespace

Result<std::vector<ProjectGroup>> list() {
  return db::with_connection([](db::Connection& connection) {
    // Both queries run in one read transaction, so the notes belong to the same state of the
    // database as the groups.
    return db::in_read_transaction(connection, [&]() -> Result<std::vector<ProjectGroup>> {
      // rowid settles ties, which arise when only some groups are reordered and two share a sort
      // order.
      auto statement = connection.prepare(
          "SELECT id, name, color, sort_order, extra, created_at, updated_at FROM groups ORDER BY sort_order, rowid");
      if (!statement) return err("Failed to prepare groups query: " + statement.error());
      auto groups = TRY(db::collect_rows<ProjectGroup>(*statement, read_group, "Failed to collect groups: "));
      auto notes = TRY(storage::load_notes_by_owner(connection, storage::kGroupOwner, "groups"));
      // Assigning here sets `notes` even for a group that has none, so it lists as an empty array
      // and the key is not left out.
      for (auto& group : groups) group.notes = take_owned(notes, group.id);
      return groups;
    });
  });
}

Status save(const ProjectGroup& group) {
  return save_at_place(kGroupRows, group.id, kSaveTexts.row, [&](db::Connection& connection, int64_t sort_order) {
    return GroupWriter(connection, kSaveTexts).write(group, sort_order);
  });
}

Status remove(const std::string& id) {
  return remove_owner(kGroupRows, id, "Failed to delete group notes: ", "Failed to delete group: ");
}

Status save_order(const std::vector<ProjectGroup>& groups) {
  // A factory is passed because the connection is only available inside save_in_order.
  return save_in_order(groups, kReorderTexts.row,
                       [](db::Connection& connection) { return GroupWriter(connection, kReorderTexts); });
}

}  // namespace quillpane::config::groups
