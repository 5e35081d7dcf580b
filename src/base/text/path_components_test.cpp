/*
 * Checks the prefix test on pairs of paths, then the component lists it is built on. The pairs
 * separate a shared component from shared leading characters, and show that ".." takes part as an
 * ordinary component.
 */
#include "base/text/path_components.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillpane::text {
namespace {

TEST(PathComponents, StartsWithComparesWholeComponents) {
  struct Case {
    std::string path;
    std::string base;
    bool inside;
  };
  const Case cases[] = {
      {"/home/u", "/home/u", true},
      {"/home/u/", "/home/u", true},
      {"/home/u/projects/new", "/home/u", true},
      {"/home//u/./projects", "/home/u/", true},
      {"/home/user", "/home/u", false},
      {"/home/u2/x", "/home/u", false},
      {"/home", "/home/u", false},
      {"/tmp/x", "/home/u", false},
      {"/home/u/../other", "/home/u", true},  // as written, not resolved
      {"home/u/x", "/home/u", false},         // relative never inside an absolute one
      {"/anything", "/", true},
  };
  // The message names both paths, since a bare true or false would not tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(path_starts_with(c.path, c.base), c.inside) << c.path << " in " << c.base;
}

TEST(PathComponents, SplitsLikeThePathItself) {
  // The root is a component of its own, which keeps "/a" and "a" apart.
  EXPECT_EQ(path_components("/a//b/./c/"), (std::vector<std::string_view>{"/", "a", "b", "c"}));
  // The first "." starts at offset 0 and is kept; the last one starts at 4 and is dropped.
  EXPECT_EQ(path_components("./a/."), (std::vector<std::string_view>{".", "a"}));
  EXPECT_EQ(path_components("a/../b"), (std::vector<std::string_view>{"a", "..", "b"}));
  EXPECT_TRUE(path_components("").empty());
}

}  // namespace
}  // namespace quillpane::text
