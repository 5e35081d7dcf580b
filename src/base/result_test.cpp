/*
 * Checks that TRY unwraps a value or returns early with the error, and that os_error gives the
 * errno's text.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "base/os_error.hpp"

namespace quillpane {
namespace {

// A move-only value: TRY has to move it out, as a copy would not compile.
Result<std::unique_ptr<int>> make(bool ok) {
  if (!ok) return err("no value");
  return std::make_unique<int>(7);
}

Status check(bool ok) {
  if (!ok) return err("check failed");
  return {};
}

Result<int> twice(bool make_ok, bool check_ok) {
  auto value = TRY(make(make_ok));
  TRY(check(check_ok));
  return *value * 2;
}

TEST(Try, YieldsTheValueOrPassesTheFirstErrorUp) {
  // A null error marks the success case, where 7 * 2 gives 14.
  struct Case { bool make_ok, check_ok; const char* error; };
  for (auto c : {Case{true, true, nullptr}, Case{false, true, "no value"}, Case{true, false, "check failed"}}) {
    auto result = twice(c.make_ok, c.check_ok);
    if (c.error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
    } else {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(*result, 14);
    }
  }
}

TEST(OsError, NamesTheErrno) { EXPECT_EQ(os_error(ENOENT), "No such file or directory"); }

}  // namespace
}  // namespace quillpane
