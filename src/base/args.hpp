#pragma once
// Reads a command's parameters from the page's argument object, by key and kind.
// The first failing parameter ends the call with
// "invalid args `{key}` for command `{command}`: {reason}".
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::args {

// Converts one JSON value to a parameter kind; the error is the reason text.
template <typename T>
struct Kind;

// The reader's reason for a value that does not fit, e.g.
// `invalid type: string "x", expected u16`.
std::string mismatch(const nlohmann::json& v, const std::string& expected);

Result<std::string> read_string(const nlohmann::json& v);
Result<int64_t> read_integer(const nlohmann::json& v, int64_t min, int64_t max, const char* kind);
Result<double> read_f64(const nlohmann::json& v);
Result<bool> read_bool(const nlohmann::json& v);

template <>
struct Kind<std::string> {
  static Result<std::string> read(const nlohmann::json& v) { return read_string(v); }
};
template <>
struct Kind<uint16_t> {
  static Result<uint16_t> read(const nlohmann::json& v) {
    auto r = TRY(read_integer(v, 0, UINT16_MAX, "u16"));
    return static_cast<uint16_t>(r);
  }
};
template <>
struct Kind<uint32_t> {
  static Result<uint32_t> read(const nlohmann::json& v) {
    auto r = TRY(read_integer(v, 0, UINT32_MAX, "u32"));
    return static_cast<uint32_t>(r);
  }
};
template <>
struct Kind<int32_t> {
  static Result<int32_t> read(const nlohmann::json& v) {
    auto r = TRY(read_integer(v, INT32_MIN, INT32_MAX, "i32"));
    return static_cast<int32_t>(r);
  }
};
template <>
struct Kind<double> {
  static Result<double> read(const nlohmann::json& v) { return read_f64(v); }
};
template <>
struct Kind<bool> {
  static Result<bool> read(const nlohmann::json& v) { return read_bool(v); }
};
template <>
struct Kind<nlohmann::json> {
  static Result<nlohmann::json> read(const nlohmann::json& v) { return v; }
};
template <>
struct Kind<std::vector<std::string>> {
  static Result<std::vector<std::string>> read(const nlohmann::json& v);
};
template <>
struct Kind<std::vector<uint8_t>> {
  static Result<std::vector<uint8_t>> read(const nlohmann::json& v);
};

// One parameter of a command: `req<T>("key")` or `opt<T>("key")` (absent or
// null reads as none).
template <typename T>
struct Required {
  using value_type = T;
  const char* key;
};
template <typename T>
struct Optional {
  using value_type = std::optional<T>;
  const char* key;
};
template <typename T>
constexpr Required<T> req(const char* key) {
  return {key};
}
template <typename T>
constexpr Optional<T> opt(const char* key) {
  return {key};
}

class Reader {
 public:
  Reader(std::string command, const nlohmann::json& args) : command_(std::move(command)), args_(args) {}
  // The reader keeps a reference to the arguments: they must outlive it.
  Reader(std::string command, const nlohmann::json&& args) = delete;

  // Reads the parameters in order; the first failing one is the error and the
  // ones after it are not read.
  template <typename... Params>
  Result<std::tuple<typename Params::value_type...>> read(const Params&... params) const {
    std::tuple<std::optional<typename Params::value_type>...> values;
    std::optional<Error> failure;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (read_into(std::get<I>(std::forward_as_tuple(params...)), std::get<I>(values), failure), ...);
    }(std::index_sequence_for<Params...>{});
    if (failure) return std::move(*failure);
    return std::apply([](auto&... value) { return std::tuple<typename Params::value_type...>(std::move(*value)...); },
                      values);
  }

  template <typename T>
  Result<T> required(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v) return fail(key, "command " + command_ + " missing required key " + key);
    auto r = Kind<T>::read(*v);
    if (!r) return fail(key, r.error());
    return r;
  }

  template <typename T>
  Result<std::optional<T>> optional(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v || v->is_null()) return std::optional<T>{};
    auto r = Kind<T>::read(*v);
    if (!r) return fail(key, r.error());
    return std::optional<T>(std::move(r).value());
  }

 private:
  template <typename T>
  Result<T> read_one(const Required<T>& param) const {
    return required<T>(param.key);
  }
  template <typename T>
  Result<std::optional<T>> read_one(const Optional<T>& param) const {
    return optional<T>(param.key);
  }
  template <typename Param>
  void read_into(const Param& param, std::optional<typename Param::value_type>& slot,
                 std::optional<Error>& failure) const {
    if (failure) return;
    auto value = read_one(param);
    if (!value) failure = Error{value.error()};
    else slot.emplace(std::move(value).value());
  }

  const nlohmann::json* find(const char* key) const;
  Error fail(const char* key, const std::string& reason) const {
    return Error{"invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason};
  }

  std::string command_;
  const nlohmann::json& args_;
};

}  // namespace quillpane::args
