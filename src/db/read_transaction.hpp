#pragma once
// Reads of one record that take several statements run in one read
// transaction, so that they see one state of the file even when another
// process writes between them.
#include <utility>

#include "db/connection.hpp"

namespace quillpane::db {

// Runs `reads()` inside BEGIN ... COMMIT; when no transaction can be opened
// the reads run anyway, one statement at a time.
template <class Reads>
decltype(auto) in_read_transaction(Connection& connection, Reads&& reads) {
  struct Ender {
    Connection& connection;
    bool open;
    ~Ender() {
      if (open) (void)connection.execute_batch("COMMIT;");
    }
  } ender{connection, static_cast<bool>(connection.execute_batch("BEGIN;"))};
  return std::forward<Reads>(reads)();
}

}  // namespace quillpane::db
