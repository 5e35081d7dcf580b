#pragma once
// Reads records out of JSON objects with the argument reader's wording:
// "missing field `{}`", "invalid type: ..., expected ...", "unknown variant ...".
// A type error anywhere wins over a missing field, as a streaming reader
// reports the first value it cannot take before noticing what never came.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::config::fields {

using nlohmann::json;

std::string describe(const json& value);
Error invalid_type(const json& value, std::string_view expected);
Error missing_field(std::string_view key);

// A record must come as an object; anything else is named by its struct.
Status expect_object(const json& value, std::string_view struct_name);

// The kinds a record field may have.
Result<std::string> string(const json& value);
Result<bool> boolean(const json& value);
Result<uint32_t> u32(const json& value);
Result<uint16_t> u16(const json& value);
Result<double> f64(const json& value);
Result<json> any(const json& value);
Result<std::vector<std::string>> string_list(const json& value);
Result<std::map<std::string, std::string>> string_map(const json& value);

template <class T, class Read>
Result<std::vector<T>> list(const json& value, Read read) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto element = TRY(read(item));
    out.push_back(std::move(element));
  }
  return out;
}

// Pulls the fields of one object, keeping the first type error and the first
// missing field; error() reports the type error when there is one.
class Collector {
 public:
  explicit Collector(const json& object) : object_(object) {}

  // The key must be there and fit.
  template <class T, class Read>
  void required(const char* key, T& out, Read read) {
    const json* value = find(key);
    if (!value) return note_missing(key);
    take(*value, out, read);
  }
  // Absent keeps `out` as it is; null must fit like any other value.
  template <class T, class Read>
  void defaulted(const char* key, T& out, Read read) {
    if (const json* value = find(key)) take(*value, out, read);
  }
  // Absent or null is none.
  template <class T, class Read>
  void optional(const char* key, std::optional<T>& out, Read read) {
    const json* value = find(key);
    if (!value || value->is_null()) return;
    T taken{};
    take(*value, taken, read);
    if (!type_error_) out = std::move(taken);
  }

  bool ok() const { return !type_error_ && !missing_; }
  std::string error() const { return type_error_ ? *type_error_ : missing_.value_or(""); }

 private:
  const json* find(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  template <class T, class Read>
  void take(const json& value, T& out, Read read) {
    if (type_error_) return;
    auto taken = read(value);
    if (!taken) {
      type_error_ = taken.error();
      return;
    }
    out = std::move(taken).value();
  }
  void note_missing(const char* key) {
    if (!missing_) missing_ = missing_field(key).message;
  }

  const json& object_;
  std::optional<std::string> type_error_;
  std::optional<std::string> missing_;
};

}  // namespace quillpane::config::fields
