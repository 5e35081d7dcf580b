#pragma once
// A value or an error text: the one error shape used across the native core.
#include <string>
#include <utility>
#include <variant>

namespace quillpane {

struct Error {
  std::string message;
};

inline Error err(std::string message) { return Error{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error.message)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

using Status = Result<void>;

namespace detail {
template <typename T>
T take_value(Result<T>&& result) { return std::move(result).value(); }
inline void take_value(Result<void>&&) {}
}  // namespace detail

}  // namespace quillpane

// Passes a failed Result's error up from the enclosing function, or yields its
// value: `auto fd = TRY(open_file(path));`. Add a prefix text explicitly where
// the caller's context matters. Not for coroutines (it returns).
#define TRY(...)                                                                        \
  ({                                                                                    \
    auto try_result_ = (__VA_ARGS__);                                                   \
    if (!try_result_.ok()) return ::quillpane::Error{std::string(try_result_.error())}; \
    ::quillpane::detail::take_value(std::move(try_result_));                            \
  })
