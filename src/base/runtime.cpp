/*
 * Builds, shares and ends the two thread pools.
 */
#include "base/runtime.hpp"

#include <algorithm>
#include <thread>

namespace quillpane::runtime {

Runtime::Runtime(unsigned workers, unsigned blocking) : workers_(workers), blocking_(blocking) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
  // Both pools are told to stop before either is waited for.
  workers_.stop();
  blocking_.stop();
  workers_.join();
  blocking_.join();
}

Runtime& shared() {
  // An unknown thread count, reported as 0, becomes 2.
  static Runtime runtime(std::clamp(std::thread::hardware_concurrency(), 2u, 8u), 32);
  return runtime;
}

}  // namespace quillpane::runtime
