#pragma once
// Reading every row of a query into a list, failing as a whole.
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "base/result.hpp"

namespace quillpane::db {

// Steps through the rows of `statement` and reads each with `read(statement)`
// (a Result<T>); the first failing step or row ends the read as
// `failure_prefix` followed by its reason.
template <class T, class Read>
Result<std::vector<T>> collect_rows(Statement& statement, Read&& read, const std::string& failure_prefix) {
  std::vector<T> rows;
  for (;;) {
    auto row = statement.step();
    if (!row) return err(failure_prefix + row.error());
    if (!*row) return rows;
    auto value = read(statement);
    if (!value) return err(failure_prefix + value.error());
    rows.push_back(std::move(value).value());
  }
}

}  // namespace quillpane::db
