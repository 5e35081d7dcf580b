/*
 * Keeps the latest output in a fixed ring, where start_ marks the oldest byte and size_ the fill.
 * append() and bytes() each work in up to two pieces, split where the ring wraps, under one mutex.
 */
#include "pty/scrollback.hpp"

#include <algorithm>
#include <cstring>

namespace quillpane::pty {

Scrollback::Scrollback(std::size_t capacity)
    : capacity_(capacity), ring_(std::make_unique_for_overwrite<char[]>(capacity)) {}

void Scrollback::append(std::string_view bytes) {
  if (bytes.size() >= capacity_) bytes = bytes.substr(bytes.size() - capacity_);
  std::lock_guard lock(mutex_);
  const std::size_t overflow = size_ + bytes.size() > capacity_ ? size_ + bytes.size() - capacity_ : 0;
  start_ = (start_ + overflow) % capacity_;
  size_ -= overflow;
  std::size_t end = (start_ + size_) % capacity_;
  // With capacity 10, start_ 0 and size_ 8, appending 5 bytes drops 3: start_ becomes 3, end 8,
  // and 2 bytes go to the end, 3 to the front.
  const std::size_t first = std::min(bytes.size(), capacity_ - end);
  std::memcpy(ring_.get() + end, bytes.data(), first);
  std::memcpy(ring_.get(), bytes.data() + first, bytes.size() - first);
  size_ += bytes.size();
}

std::string Scrollback::bytes() const {
  std::lock_guard lock(mutex_);
  std::string out;
  out.reserve(size_);
  const std::size_t first = std::min(size_, capacity_ - start_);
  out.append(ring_.get() + start_, first);
  out.append(ring_.get(), size_ - first);
  return out;
}

std::size_t Scrollback::size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

}  // namespace quillpane::pty
