/*
 * Finds the place a row should be saved at and deletes an owner together with its notes, for
 * whichever table an OwnerTable names. Table and type names are pasted into the SQL, while ids are
 * bound.
 */
#include "config/owner_rows.hpp"

#include "config/columns.hpp"

namespace quillpane::config {

// Every failure falls through to the next step, so an unreadable stored place is treated like a
// missing row.
int64_t sort_order_for(db::Connection& connection, const OwnerTable& owner, const std::string& id) {
  const std::string table = owner.table;
  if (auto stored = connection.prepare("SELECT sort_order FROM " + table + " WHERE id = ?1")) {
    if (stored->bind_text(1, id)) {
      auto row = stored->step();
      if (row && *row) {
        if (auto value = columns::int32(*stored, 0)) return *value;
      }
    }
  }
  // Places 0, 1 and 4 give 5; gaps are not filled. In an empty table MAX is NULL, and COALESCE
  // turns that into 0.
  if (auto next = connection.prepare("SELECT COALESCE(MAX(sort_order) + 1, 0) FROM " + table)) {
    auto row = next->step();
    if (row && *row) {
      if (auto value = columns::int32(*next, 0)) return *value;
    }
  }
  return 0;
}

// If deleting the notes fails, the row is left in place.
Status remove_owner(const OwnerTable& owner, const std::string& id, const std::string& notes_failure_prefix,
                    const std::string& row_failure_prefix) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    const std::string notes_sql =
        std::string("DELETE FROM notes WHERE owner_type = '") + owner.owner_type + "' AND owner_id = ?1";
    TRY(execute_for_id(connection, notes_sql.c_str(), id, notes_failure_prefix));
    const std::string row_sql = std::string("DELETE FROM ") + owner.table + " WHERE id = ?1";
    return execute_for_id(connection, row_sql.c_str(), id, row_failure_prefix);
  });
}

}  // namespace quillpane::config
