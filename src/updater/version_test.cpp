/*
 * Tests parse_version and compare together: a chain of versions in rising order, then the accepted
 * decorations and a list of refused texts.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace quillpane::updater {
namespace {

TEST(Version, OrdersByPrecedence) {
  // Each version precedes the next.
  const char* ordered[] = {"0.9.9",       "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",           "1.2.3",
                           "1.2.4",       "1.10.0",      "2.0.0"};
  // Neighbours are compared in both directions. The pair beta.2 and beta.11 would swap under text
  // order, as would 1.2.4 and 1.10.0.
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_version(ordered[i]);
    auto b = parse_version(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare(*b, *a), 0) << ordered[i + 1] << " > " << ordered[i];
  }
}

TEST(Version, ReadsPrefixAndBuildAndRefusesTheRest) {
  EXPECT_EQ(compare(*parse_version("v1.2.3+build.7"), *parse_version("1.2.3")), 0);
  // "1.2.3-" fails on its empty identifier and "1.2.3-01" on the leading zero.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01", "latest"}) {
    auto v = parse_version(bad);
    ASSERT_FALSE(v) << bad;
    EXPECT_EQ(v.error(), std::string("Not a semantic version: ") + bad);
  }
}

}  // namespace
}  // namespace quillpane::updater
