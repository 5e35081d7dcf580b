#include "config/columns.hpp"

#include <glib.h>

#include <string_view>

#include <fmt/format.h>

namespace quillpane::config::columns {
namespace {

// U+0000 is well-formed UTF-8 and pages may send it ("\u0000"); glib's
// validator refuses it, so each run between NULs is checked on its own.
bool is_utf8(std::string_view text) {
  for (;;) {
    const auto nul = text.find('\0');
    if (!g_utf8_validate_len(text.data(), nul == std::string_view::npos ? text.size() : nul, nullptr)) return false;
    if (nul == std::string_view::npos) return true;
    text.remove_prefix(nul + 1);
  }
}

}  // namespace

Result<std::string> text(const db::Statement& row, int column) {
  auto value = row.read_text(column);
  if (!value) return value;
  if (!is_utf8(*value)) {
    return err(fmt::format("Invalid UTF-8 text at index: {}, name: {}", column, row.column_name(column)));
  }
  return value;
}

Result<std::optional<std::string>> optional_text(const db::Statement& row, int column) {
  if (row.column_is_null(column)) return std::optional<std::string>();
  auto value = text(row, column);
  if (!value) return err(value.error());
  return std::optional<std::string>(std::move(value).value());
}

Result<int32_t> int32(const db::Statement& row, int column) {
  auto value = row.read_int64(column);
  if (!value) return err(value.error());
  if (*value < INT32_MIN || *value > INT32_MAX) {
    return err(fmt::format("Integer {} out of range at index {}", *value, column));
  }
  return static_cast<int32_t>(*value);
}

Result<std::optional<int32_t>> optional_int32(const db::Statement& row, int column) {
  if (row.column_is_null(column)) return std::optional<int32_t>();
  auto value = int32(row, column);
  if (!value) return err(value.error());
  return std::optional<int32_t>(*value);
}

}  // namespace quillpane::config::columns
