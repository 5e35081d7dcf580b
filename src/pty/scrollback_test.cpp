/*
 * Compares the ring with a plain string that holds everything appended, then checks the edges of
 * the capacity: one byte too many, and a single append larger than the whole ring.
 */
#include "pty/scrollback.hpp"

#include <gtest/gtest.h>

#include <random>

namespace quillpane::pty {
namespace {

TEST(Scrollback, KeepsTheLastBytesExactlyAcrossWraps) {
  Scrollback scrollback;
  std::string all;
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(0, 9000), byte(0, 255);
  // Three capacities' worth of data takes the write position around the ring more than once.
  while (all.size() < 3 * MAX_SCROLLBACK_BYTES) {
    std::string chunk(static_cast<std::size_t>(size(rng)), '\0');
    for (char& c : chunk) c = static_cast<char>(byte(rng));
    scrollback.append(chunk);
    all += chunk;
    const std::size_t keep = std::min(all.size(), MAX_SCROLLBACK_BYTES);
    ASSERT_EQ(scrollback.bytes(), all.substr(all.size() - keep));
  }
}

TEST(Scrollback, OneByteOverTheLimitDropsTheOldest) {
  Scrollback scrollback;
  std::string data(MAX_SCROLLBACK_BYTES + 1, 'x');
  data.front() = 'a';
  data[1] = 'b';
  scrollback.append(data.substr(0, 10));
  scrollback.append(data.substr(10));
  EXPECT_EQ(scrollback.size(), MAX_SCROLLBACK_BYTES);
  EXPECT_EQ(scrollback.bytes().front(), 'b');

  Scrollback big;
  // One append of 204,803 bytes must keep just its tail.
  big.append(std::string(MAX_SCROLLBACK_BYTES * 2, 'y') + "end");
  EXPECT_EQ(big.size(), MAX_SCROLLBACK_BYTES);
  EXPECT_TRUE(big.bytes().ends_with("yend"));
}

}  // namespace
}  // namespace quillpane::pty
