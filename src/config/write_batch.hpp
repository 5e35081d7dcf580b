#pragma once
// Several writes under one commit without all-or-nothing semantics. The
// transaction takes the write lock at its start (BEGIN IMMEDIATE): what the
// steps read before writing cannot change under them.
#include <string>

#include "db/connection.hpp"
#include "base/result.hpp"

namespace quillpane::config {

// Runs `steps` inside one transaction that is committed whether they succeed
// or stop at a failing step. A failed statement undoes only itself, so what the
// steps before it wrote stays, exactly as with one commit per statement, but
// the disk is synced once instead of once per row. When the transaction cannot
// be opened the steps run with a commit each. A failed commit leaves nothing
// written and is reported with `commit_failure_prefix`, unless a step failed
// first.
template <class Steps>
Status in_one_commit(db::Connection& connection, const std::string& commit_failure_prefix, Steps&& steps) {
  if (!connection.execute_batch("BEGIN IMMEDIATE;")) return steps();
  Status result = steps();
  if (auto committed = connection.execute_batch("COMMIT;"); !committed) {
    (void)connection.execute_batch("ROLLBACK;");
    if (result) return err(commit_failure_prefix + committed.error());
  }
  return result;
}

// Runs one statement whose only parameter is `id`; every failing step is
// reported as `failure_prefix` followed by the database's message.
inline Status execute_for_id(db::Connection& connection, const char* sql, const std::string& id,
                             const std::string& failure_prefix) {
  auto statement = connection.prepare(sql);
  if (!statement) return err(failure_prefix + statement.error());
  if (auto done = statement->bind_text(1, id); !done) return err(failure_prefix + done.error());
  if (auto done = statement->execute(); !done) return err(failure_prefix + done.error());
  return {};
}

}  // namespace quillpane::config
