#pragma once
// What the project and group stores share about their rows: each row has a
// place (sort_order) and notes that hang off it by owner type, and is saved
// either alone at its kept place or with the whole list in order.
#include <cstdint>
#include <string>
#include <vector>

#include "config/write_batch.hpp"
#include "db/database.hpp"
#include "base/result.hpp"

namespace quillpane::config {

// A table of owner rows and the owner type its notes carry. Both are fixed
// names of ours, never outside input.
struct OwnerTable {
  const char* table;       // "projects", "groups"
  const char* owner_type;  // "project", "group"
};

inline constexpr OwnerTable kProjectRows{"projects", "project"};
inline constexpr OwnerTable kGroupRows{"groups", "group"};

// The stored place of `id`, else one past the largest, else 0; a failing
// query only changes the place, never the outcome.
int64_t sort_order_for(db::Connection& connection, const OwnerTable& owner, const std::string& id);

// Saves one row at its kept place (a new one goes last), in one commit;
// `write(connection, sort_order)` writes it.
template <class Write>
Status save_at_place(const OwnerTable& owner, const std::string& id, const std::string& commit_failure_prefix,
                     Write&& write) {
  return db::with_connection([&](db::Connection& connection) {
    return in_one_commit(connection, commit_failure_prefix,
                         [&]() -> Status { return write(connection, sort_order_for(connection, owner, id)); });
  });
}

// Saves the rows as the whole list, each at its index, in one commit;
// `make_writer(connection)` gives the writer whose `write(record, index)`
// writes one row.
template <class Record, class MakeWriter>
Status save_in_order(const std::vector<Record>& records, const std::string& commit_failure_prefix,
                     MakeWriter&& make_writer) {
  return db::with_connection([&](db::Connection& connection) {
    return in_one_commit(connection, commit_failure_prefix, [&]() -> Status {
      auto writer = make_writer(connection);
      int64_t index = 0;
      for (const auto& record : records)
        TRY(writer.write(record, index++));
      return {};
    });
  });
}

// Moves out what a by-owner map holds for `key`, else an empty value.
template <class Map>
typename Map::mapped_type take_owned(Map& by_owner, const std::string& key) {
  auto it = by_owner.find(key);
  return it == by_owner.end() ? typename Map::mapped_type{} : std::move(it->second);
}

// Deletes the row's notes, then the row.
Status remove_owner(const OwnerTable& owner, const std::string& id, const std::string& notes_failure_prefix,
                    const std::string& row_failure_prefix);

}  // namespace quillpane::config
