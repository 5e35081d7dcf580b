/*
 * Turns single JSON values into C++ types and words the errors. Scalars go to the argument
 * readers; lists and maps are checked here and read item by item, stopping at the first item that
 * fails. The readers share one shape, a JSON value in and a Result out, which is what lets
 * Collector and list() take them as arguments.
 */
#include "config/field_reader.hpp"

#include "base/args.hpp"

namespace quillpane::config::fields {

// Scalars are shown with their value and containers only by kind: true gives boolean `true`, 5
// gives integer `5`, and a string keeps its JSON quotes and escapes.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::array: return "a sequence";
    case json::value_t::object: return "a map";
    default: return "a value";
  }
}

Error invalid_type(const json& value, std::string_view expected) {
  return err("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view key) { return err("missing field `" + std::string(key) + "`"); }

Status expect_object(const json& value, std::string_view struct_name) {
  if (value.is_object()) return {};
  return invalid_type(value, struct_name);
}

Result<std::string> string(const json& value) { return args::read_string(value); }
Result<bool> boolean(const json& value) { return args::read_bool(value); }
Result<double> f64(const json& value) { return args::read_f64(value); }
Result<json> any(const json& value) { return value; }

Result<uint32_t> u32(const json& value) {
  auto number = TRY(args::read_integer(value, 0, UINT32_MAX, "u32"));
  return static_cast<uint32_t>(number);
}

Result<uint16_t> u16(const json& value) {
  // The upper bound belongs to the target type, so the cast below cannot drop bits; 65536 lies
  // outside it.
  auto number = TRY(args::read_integer(value, 0, UINT16_MAX, "u16"));
  return static_cast<uint16_t>(number);
}

Result<std::vector<std::string>> string_list(const json& value) {
  return list<std::string>(value, string);
}

Result<std::map<std::string, std::string>> string_map(const json& value) {
  if (!value.is_object()) return invalid_type(value, "a map");
  std::map<std::string, std::string> out;
  for (const auto& [key, item] : value.items()) {
    auto text = TRY(string(item));
    // emplace would keep the first of two equal keys, but a parsed object holds each key once, so
    // no entry is lost.
    out.emplace(key, std::move(text));
  }
  return out;
}

}  // namespace quillpane::config::fields
