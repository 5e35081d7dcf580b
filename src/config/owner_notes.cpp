/*
 * Moves notes between table rows and NoteItem values. One reader fetches a single owner's list and
 * lets SQLite sort it; the other fetches the lists of all owners of a type in one pass and sorts
 * each in memory, to the same order. Both decode a row through the same helper, which relies on
 * the shared column list. Writing goes through NoteInserter: prepare it once, then call insert_all
 * once per owner. Nothing here deletes old rows or opens a transaction, so a caller that replaces
 * a list must clear it first and provide the commit around it.
 */
#include "db/collect_rows.hpp"
#include "config/owner_notes.hpp"

#include <algorithm>
#include <utility>

#include "config/columns.hpp"

namespace quillpane::config::storage {
namespace {


// read_note picks these columns by position, so a change in order here needs the same change in
// its offsets.
constexpr const char* kNoteColumns = "id, content, attachments, category_values, starred, created_at, updated_at";

// Reads id, content, attachments, category_values, starred, created_at,
// updated_at starting at column `first`. Broken JSON columns read as empty.
Result<NoteItem> read_note(const db::Statement& row, int first) {
  // A column that cannot be read ends the function with its error, and the caller then drops the
  // whole load. Unparsable JSON is milder: it empties that one field and the note survives.
  NoteItem note;
  auto id = TRY(columns::text(row, first));
  auto content = TRY(columns::text(row, first + 1));
  auto attachments = TRY(columns::text(row, first + 2));
  auto category_values = TRY(columns::text(row, first + 3));
  auto starred = TRY(columns::int32(row, first + 4));
  auto created_at = TRY(columns::text(row, first + 5));
  auto updated_at = TRY(columns::text(row, first + 6));
  note.id = std::move(id);
  note.content = std::move(content);
  note.attachments = attachments_from_text(attachments);
  note.category_values = category_values_from_text(category_values);
  // Any non-zero integer counts as starred, not just the 1 that insert_all writes.
  note.starred = starred != 0;
  note.created_at = std::move(created_at);
  note.updated_at = std::move(updated_at);
  return note;
}

}  // namespace

// The list comes back sorted by sort_order, and rows with equal places follow in rowid order.
Result<std::vector<NoteItem>> load_notes_for_owner(db::Connection& connection, std::string_view owner_type,
                                                   const std::optional<std::string>& owner_id) {
  // A missing owner needs its own SQL text, because in SQL `owner_id = NULL` matches no row.
  const std::string sql = std::string("SELECT ") + kNoteColumns +
                          " FROM notes WHERE owner_type = ?1 AND " +
                          (owner_id ? "owner_id = ?2" : "owner_id IS NULL") + " ORDER BY sort_order, rowid";
  auto statement = connection.prepare(sql);
  if (!statement) return err("Failed to prepare notes query: " + statement.error());
  if (auto bound = statement->bind_text(1, owner_type); !bound) return err("Failed to query notes: " + bound.error());
  // The IS NULL form has no ?2, and SQLite rejects binding a parameter the statement lacks.
  if (owner_id) {
    if (auto bound = statement->bind_text(2, *owner_id); !bound) return err("Failed to query notes: " + bound.error());
  }
  return db::collect_rows<NoteItem>(
      *statement, [](const db::Statement& row) { return read_note(row, 0); }, "Failed to collect notes: ");
}

// The table name is pasted into the SQL, since SQLite cannot bind identifiers, so it must be a
// fixed name and never input. Rows with a NULL owner_id fail the IN test and are left out. One
// unreadable row fails the load for every owner.
Result<NotesByOwner> load_notes_by_owner(db::Connection& connection, std::string_view owner_type,
                                         std::string_view owners_table) {
  // Read in table order, which needs no sort in SQLite, and ordered per owner
  // here: sorting every note of every owner in the database spills to disk.
  const std::string sql = std::string("SELECT owner_id, sort_order, ") + kNoteColumns +
                          " FROM notes WHERE owner_type = ?1 AND owner_id IN (SELECT id FROM " +
                          std::string(owners_table) + ") ORDER BY rowid";
  auto statement = connection.prepare(sql);
  if (!statement) return err("Failed to prepare notes query: " + statement.error());
  if (auto bound = statement->bind_text(1, owner_type); !bound) return err("Failed to query notes: " + bound.error());
  // The place is kept beside each note because NoteItem has no field for it.
  std::unordered_map<std::string, std::vector<std::pair<int32_t, NoteItem>>> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return err("Failed to collect notes: " + row.error());
    if (!*row) break;
    auto owner = columns::text(*statement, 0);
    if (!owner) return err("Failed to collect notes: " + owner.error());
    auto sort_order = columns::int32(*statement, 1);
    if (!sort_order) return err("Failed to collect notes: " + sort_order.error());
    // The note's columns start at 2 here, after owner_id and sort_order.
    auto note = read_note(*statement, 2);
    if (!note) return err("Failed to collect notes: " + note.error());
    rows[*owner].emplace_back(*sort_order, std::move(note).value());
  }
  NotesByOwner by_owner;
  by_owner.reserve(rows.size());
  for (auto& [owner, notes] : rows) {
    // The sort must be stable so that ties keep rowid order, as in the single-owner query. Rows
    // read with places 1, 0, 0 come out as second, third, first.
    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& list = by_owner[owner];
    list.reserve(notes.size());
    for (auto& entry : notes) list.push_back(std::move(entry.second));
  }
  return by_owner;
}

// Takes its own copy of the owner type, so the view passed in need not outlive the call.
Result<NoteInserter> NoteInserter::prepare(db::Connection& connection, std::string_view owner_type) {
  auto statement = TRY(connection.prepare(
      "INSERT INTO notes (id, owner_type, owner_id, content, attachments, category_values, starred, "
      "sort_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
  return NoteInserter(std::move(statement), std::string(owner_type));
}

// Numbering restarts at 0 on each call, so an owner's whole list belongs in one call; a second
// call would repeat the places.
Status NoteInserter::insert_all(const std::optional<std::string>& owner_id, const std::vector<NoteItem>& notes) {
  int32_t sort_order = 0;
  for (const auto& note : notes) {
    // SQLite refuses new bindings on a statement that has run and was not reset.
    statement_.reset();
    // The braced list evaluates left to right and completely before the loop looks at it, so every
    // bind has been tried and sort_order has advanced once by the time the first failure is
    // returned.
    for (auto bound : {statement_.bind_text(1, note.id), statement_.bind_text(2, owner_type_),
                       statement_.bind_optional_text(3, owner_id), statement_.bind_text(4, note.content),
                       statement_.bind_text(5, attachments_text(note.attachments)),
                       statement_.bind_text(6, category_values_text(note.category_values)),
                       statement_.bind_int64(7, note.starred ? 1 : 0), statement_.bind_int64(8, sort_order++),
                       statement_.bind_text(9, note.created_at), statement_.bind_text(10, note.updated_at)}) {
      if (!bound) return bound;
    }
    // A failure stops here with the earlier notes already inserted; undoing them is up to the
    // caller's transaction.
    TRY(statement_.execute());
  }
  return {};
}

// Fixed to project owners. An empty list inserts nothing and succeeds.
Status save_notes_for_owner(db::Connection& connection, const std::string& owner_id,
                            const std::vector<NoteItem>& notes) {
  auto inserter = NoteInserter::prepare(connection, kProjectOwner);
  if (!inserter) return err("Failed to save note: " + inserter.error());
  if (auto saved = inserter->insert_all(owner_id, notes); !saved) return err("Failed to save note: " + saved.error());
  return {};
}

}  // namespace quillpane::config::storage
