#pragma once
// The most recent raw output of a session, byte for byte, up to a fixed size.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quillpane::pty {

inline constexpr std::size_t MAX_SCROLLBACK_BYTES = 102'400;

class Scrollback {
 public:
  explicit Scrollback(std::size_t capacity = MAX_SCROLLBACK_BYTES);

  // Appends `bytes`, dropping the oldest bytes beyond the capacity.
  void append(std::string_view bytes);
  // The held bytes, oldest first.
  std::string bytes() const;
  std::size_t size() const;

 private:
  const std::size_t capacity_;
  // Reserved once; never reallocated. Left uninitialised so an idle session
  // only pays for the pages its output touches.
  std::unique_ptr<char[]> ring_;
  mutable std::mutex mutex_;
  std::size_t start_ = 0;  // index of the oldest byte
  std::size_t size_ = 0;
};

}  // namespace quillpane::pty
