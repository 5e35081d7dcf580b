/*
 * Exercises the reader that turns one command's JSON arguments into typed C++ values. A reader is
 * built from a command name, which shows up in its error texts, and the JSON object. Single keys
 * are taken with required or optional, while read takes several key descriptions and yields either
 * a tuple or the first error. The tests cover absent and null keys, number ranges and lists.
 */
#include "base/args.hpp"

#include <gtest/gtest.h>

namespace quillpane::args {
namespace {

using nlohmann::json;

TEST(ArgsReader, RequiredAndOptionalKeys) {
  json in = {{"sessionId", "s1"}, {"windowLabel", nullptr}, {"cols", 80}};
  Reader r("pty_spawn", in);
  EXPECT_EQ(*r.required<std::string>("sessionId"), "s1");
  // A null value and an absent key both succeed with an empty optional, so neither of these two
  // checks sees an error.
  EXPECT_FALSE(r.optional<std::string>("windowLabel")->has_value());
  EXPECT_FALSE(r.optional<std::string>("shell")->has_value());
  // The first star opens the result, the second the optional inside it.
  EXPECT_EQ(**r.optional<uint16_t>("cols"), 80);

  auto missing = r.required<std::string>("cwd");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `cwd` for command `pty_spawn`: command pty_spawn missing required key cwd");
}

TEST(ArgsReader, SeveralKeysReadInOrderAndTheFirstFailureEndsTheRead) {
  const json good = {{"sessionId", "s1"}, {"cols", 80}, {"rows", 24}};
  Reader ok("pty_resize", good);
  auto all = ok.read(req<std::string>("sessionId"), req<uint16_t>("cols"), opt<uint16_t>("rows"),
                     opt<std::string>("windowLabel"));
  ASSERT_TRUE(all) << all.error();
  const auto& [id, cols, rows, label] = *all;
  EXPECT_EQ(id, "s1");
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, std::optional<uint16_t>(24));
  EXPECT_EQ(label, std::nullopt);

  // Both "cols" and "rows" are wrong: the earlier one in reading order is reported.
  const json wrong = {{"sessionId", "s1"}, {"cols", -1}, {"rows", "x"}};
  Reader bad("pty_resize", wrong);
  auto first = bad.read(req<std::string>("sessionId"), req<uint16_t>("cols"), req<uint16_t>("rows"));
  ASSERT_FALSE(first);
  // Finding the text at position 0 makes this a prefix check, so the detail after the colon is
  // left open.
  EXPECT_EQ(first.error().rfind("invalid args `cols` for command `pty_resize`: ", 0), 0u) << first.error();
}

TEST(ArgsReader, KindsRejectValuesThatDoNotFit) {
  struct Case {
    json value;
    bool u16_ok;
    bool i32_ok;
    bool f64_ok;
  };
  // The edges sit one step apart: 65535 fits 16 bits and 65536 does not, and 2147483648 is one
  // past the largest int32_t. 80.0 fails both integer kinds although it is whole, because JSON
  // holds it as a floating-point number.
  const Case cases[] = {
      {80, true, true, true},          {65535, true, true, true},      {65536, false, true, true},
      {70000, false, true, true},      {-1, false, true, true},        {80.5, false, false, true},
      {80.0, false, false, true},      {"80", false, false, false},    {nullptr, false, false, false},
      {2147483648LL, false, false, true}, {-2147483648LL, false, true, true},
  };
  for (const auto& c : cases) {
    json in = {{"v", c.value}};
    Reader r("cmd", in);
    EXPECT_EQ(r.required<uint16_t>("v").ok(), c.u16_ok) << c.value;
    EXPECT_EQ(r.required<int32_t>("v").ok(), c.i32_ok) << c.value;
    EXPECT_EQ(r.required<double>("v").ok(), c.f64_ok) << c.value;
  }
  json in = {{"cols", "wide"}};
  auto e = Reader("pty_resize", in).required<uint16_t>("cols");
  ASSERT_FALSE(e);
  EXPECT_TRUE(e.error().starts_with("invalid args `cols` for command `pty_resize`: invalid type: string"))
      << e.error();
}

TEST(ArgsReader, Lists) {
  // The empty list needs json::array(), since empty braces would build a null.
  json in = {{"ids", {"a", "b"}}, {"bad", {"a", 1}}, {"bytes", {0, 255}}, {"big", {0, 255, 256}}, {"none", json::array()}};
  Reader r("cmd", in);
  EXPECT_EQ(*r.required<std::vector<std::string>>("ids"), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(r.required<std::vector<std::string>>("bad"));
  EXPECT_EQ(*r.required<std::vector<uint8_t>>("bytes"), (std::vector<uint8_t>{0, 255}));
  // One element that does not fit, here 256, fails the whole list.
  EXPECT_FALSE(r.required<std::vector<uint8_t>>("big"));
  EXPECT_TRUE(r.required<std::vector<uint8_t>>("none")->empty());
}

}  // namespace
}  // namespace quillpane::args
