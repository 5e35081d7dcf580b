/*
 * Turns JSON values into C++ values, or into a reason text saying what was found and what was
 * expected. Reader::find looks up a parameter's value, the Kind specialisations pass it to the
 * read functions here, and the header's Reader puts the key and command name in front of any
 * reason. Array readers reuse the scalar ones for each element, so element errors have the same
 * wording.
 */
#include "base/args.hpp"

#include <cmath>

namespace quillpane::args {
namespace {

// How the reader names a value that did not fit, e.g. `string "x"`.
std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // dump() adds the quotes and escapes control characters, so the text stays on one line.
    case nlohmann::json::value_t::string: return "string " + v.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::array: return "a sequence";
    case nlohmann::json::value_t::object: return "a map";
    default: return "a value";
  }
}

}  // namespace

std::string mismatch(const nlohmann::json& v, const std::string& expected) {
  return "invalid type: " + describe(v) + ", expected " + expected;
}

Result<std::string> read_string(const nlohmann::json& v) {
  if (!v.is_string()) return err(mismatch(v, "a string"));
  return v.get<std::string>();
}

Result<int64_t> read_integer(const nlohmann::json& v, int64_t min, int64_t max, const char* kind) {
  // Unsigned must be tested first because is_number_integer() is also true for unsigned values,
  // and one above INT64_MAX would turn negative in the signed branch. Only max is compared here,
  // so callers must pass min <= 0 and max >= 0.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    // For a u8, max is 255: 255 passes, while 256 gives "invalid value: integer `256`, expected
    // u8".
    if (u > static_cast<uint64_t>(max))
      return err("invalid value: integer `" + v.dump() + "`, expected " + kind);
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < min || i > max) return err("invalid value: integer `" + v.dump() + "`, expected " + kind);
    return i;
  }
  // Floats end here too, even whole ones: 3.0 is a type mismatch, not the integer 3.
  return err(mismatch(v, kind));
}

Result<double> read_f64(const nlohmann::json& v) {
  // Integers are accepted as well and converted, so 3 reads as 3.0; beyond 2^53 the result may be
  // rounded.
  if (!v.is_number()) return err(mismatch(v, "f64"));
  return v.get<double>();
}

Result<bool> read_bool(const nlohmann::json& v) {
  if (!v.is_boolean()) return err(mismatch(v, "a boolean"));
  return v.get<bool>();
}

Result<std::vector<std::string>> Kind<std::vector<std::string>>::read(const nlohmann::json& v) {
  if (!v.is_array()) return err(mismatch(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    // The first bad element ends the read, and its reason doesn't say which position it had.
    auto s = TRY(read_string(item));
    out.push_back(std::move(s));
  }
  return out;
}

Result<std::vector<uint8_t>> Kind<std::vector<uint8_t>>::read(const nlohmann::json& v) {
  if (!v.is_array()) return err(mismatch(v, "a sequence"));
  std::vector<uint8_t> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto b = TRY(read_integer(item, 0, 255, "u8"));
    out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

const nlohmann::json* Reader::find(const char* key) const {
  // With arguments that aren't an object, such as null, each key counts as absent: required
  // parameters fail and optional ones read as none.
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  // The pointer refers into args_, not to a copy. A key holding null still gives a non-null
  // pointer, which lets optional() test for it separately.
  return it == args_.end() ? nullptr : &*it;
}

}  // namespace quillpane::args
