#pragma once
// A process-wide cell that is set once; later sets keep the first value.
#include <atomic>
#include <memory>
#include <mutex>

namespace quillpane {

template <typename T>
class OnceCell {
 public:
  // Returns false (and drops `value`) when the cell is already set.
  bool set(std::unique_ptr<T> value) {
    std::lock_guard lock(mutex_);
    if (value_) return false;
    value_ = std::move(value);
    ptr_.store(value_.get(), std::memory_order_release);
    return true;
  }
  T* get() const { return ptr_.load(std::memory_order_acquire); }
  bool is_set() const { return get() != nullptr; }

  // Tests only: start again from an empty cell.
  void reset_for_tests() {
    std::lock_guard lock(mutex_);
    ptr_.store(nullptr, std::memory_order_release);
    value_.reset();
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<T> value_;
  std::atomic<T*> ptr_{nullptr};
};

}  // namespace quillpane
