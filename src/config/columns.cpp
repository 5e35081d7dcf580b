/*
 * Reads one column of a row and returns an error result when the value does not fit, so callers
 * can pass it on. The optional readers test for NULL first and hand other values to the plain
 * readers, so both kinds apply the same checks.
 */
#include "config/columns.hpp"

#include <fmt/format.h>

#include "base/text/utf8_validator.hpp"

namespace quillpane::config::columns {

Result<std::string> text(const db::Statement& row, int column) {
  auto value = TRY(row.read_text(column));
  // U+0000 is well-formed text and pages may send it ("\u0000").
  if (!quillpane::text::is_valid_utf8(value)) {
    return err(fmt::format("Invalid UTF-8 text at index: {}, name: {}", column, row.column_name(column)));
  }
  return value;
}

Result<std::optional<std::string>> optional_text(const db::Statement& row, int column) {
  if (row.column_is_null(column)) return std::optional<std::string>();
  auto value = TRY(text(row, column));
  return std::optional<std::string>(std::move(value));
}

Result<int32_t> int32(const db::Statement& row, int column) {
  auto value = TRY(row.read_int64(column));
  // Compared as 64 bits before the cast: 2147483648, one past INT32_MAX, becomes an error and not
  // a wrapped negative number.
  if (value < INT32_MIN || value > INT32_MAX) {
    return err(fmt::format("Integer {} out of range at index {}", value, column));
  }
  return static_cast<int32_t>(value);
}

Result<std::optional<int32_t>> optional_int32(const db::Statement& row, int column) {
  if (row.column_is_null(column)) return std::optional<int32_t>();
  auto value = TRY(int32(row, column));
  return std::optional<int32_t>(value);
}

}  // namespace quillpane::config::columns
