#pragma once
// Strict reads of one column for records whose rows must be whole: text must
// be TEXT holding UTF-8 (a reply could not carry anything else), integers must
// be INTEGER and fit 32 bits.
#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "base/result.hpp"

namespace quillpane::config::columns {

Result<std::string> text(const db::Statement& row, int column);
Result<std::optional<std::string>> optional_text(const db::Statement& row, int column);
Result<int32_t> int32(const db::Statement& row, int column);
Result<std::optional<int32_t>> optional_int32(const db::Statement& row, int column);

}  // namespace quillpane::config::columns
