#pragma once
// The notes of one owner (a project, a group or the notes board's unassigned
// pile) as rows of table `notes`. These run on a connection the calling store
// operation has already locked.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "base/result.hpp"
#include "config/note_item.hpp"

namespace quillpane::config::storage {

inline constexpr std::string_view kProjectOwner = "project";
inline constexpr std::string_view kGroupOwner = "group";
inline constexpr std::string_view kUnassignedOwner = "unassigned";

// One owner's notes in sort order. The unassigned owner has no owner id.
Result<std::vector<NoteItem>> load_notes_for_owner(db::Connection& connection,
                                                          std::string_view owner_type,
                                                          const std::optional<std::string>& owner_id);

// Every owner's notes at once, keyed by owner id, each list in sort order;
// only owners that have a row in `owners_table` are read. Listing all
// projects or groups uses this instead of one query per owner.
using NotesByOwner = std::unordered_map<std::string, std::vector<NoteItem>>;
Result<NotesByOwner> load_notes_by_owner(db::Connection& connection, std::string_view owner_type,
                                         std::string_view owners_table);

// Inserts note rows of one owner type with one prepared statement. A plain
// insert: an id already used by any note fails with SQLite's message.
class NoteInserter {
 public:
  static Result<NoteInserter> prepare(db::Connection& connection, std::string_view owner_type);
  // The owner's notes in list order, sort order 0, 1, 2, ...
  Status insert_all(const std::optional<std::string>& owner_id, const std::vector<NoteItem>& notes);

 private:
  NoteInserter(db::Statement statement, std::string owner_type)
      : statement_(std::move(statement)), owner_type_(std::move(owner_type)) {}
  db::Statement statement_;
  std::string owner_type_;
};

// Inserts a project's notes after the caller deleted its rows; the error is
// "Failed to save note: {}".
Status save_notes_for_owner(db::Connection& connection, const std::string& owner_id,
                            const std::vector<NoteItem>& notes);

}  // namespace quillpane::config::storage
