#pragma once
// Several writes under one commit without all-or-nothing semantics.
#include <string>

#include "db/connection.hpp"
#include "lib/result.hpp"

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
  if (!connection.execute_batch("BEGIN;")) return steps();
  Status result = steps();
  if (auto committed = connection.execute_batch("COMMIT;"); !committed) {
    (void)connection.execute_batch("ROLLBACK;");
    if (result) return err(commit_failure_prefix + committed.error());
  }
  return result;
}

}  // namespace quillpane::config
