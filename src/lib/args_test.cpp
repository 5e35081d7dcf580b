/*
 * Checks how Reader turns JSON arguments into typed values, and how its errors are worded. Each
 * test builds a JSON object, wraps it in a Reader under a command name and reads keys by type.
 */
#include "lib/args.hpp"

#include <gtest/gtest.h>

namespace quillpane::args {
namespace {

using nlohmann::json;

TEST(ArgsReader, RequiredAndOptionalKeys) {
  json in = {{"sessionId", "s1"}, {"windowLabel", nullptr}, {"cols", 80}};
  Reader r("pty_spawn", in);
  EXPECT_EQ(*r.required<std::string>("sessionId"), "s1");
  // A null value and an absent key both succeed with an empty optional, so neither counts as an
  // error.
  EXPECT_FALSE(r.optional<std::string>("windowLabel")->has_value());
  EXPECT_FALSE(r.optional<std::string>("shell")->has_value());
  EXPECT_EQ(**r.optional<uint16_t>("cols"), 80);

  auto missing = r.required<std::string>("cwd");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `cwd` for command `pty_spawn`: command pty_spawn missing required key cwd");
}

// The cases sit on the limits: 65536 is one past uint16_t, and 2147483648 is one past int32_t
// while its negative still fits. 80.0 fails for both integer kinds because the JSON library stores
// it as floating point.
TEST(ArgsReader, KindsRejectValuesThatDoNotFit) {
  struct Case {
    json value;
    bool u16_ok;
    bool i32_ok;
    bool f64_ok;
  };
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
  // The empty list is spelled json::array() because empty braces would make null.
  json in = {{"ids", {"a", "b"}}, {"bad", {"a", 1}}, {"bytes", {0, 255}}, {"big", {0, 255, 256}}, {"none", json::array()}};
  Reader r("cmd", in);
  EXPECT_EQ(*r.required<std::vector<std::string>>("ids"), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(r.required<std::vector<std::string>>("bad"));
  EXPECT_EQ(*r.required<std::vector<uint8_t>>("bytes"), (std::vector<uint8_t>{0, 255}));
  // 256 does not fit a byte, and one bad element rejects the whole list.
  EXPECT_FALSE(r.required<std::vector<uint8_t>>("big"));
  EXPECT_TRUE(r.required<std::vector<uint8_t>>("none")->empty());
}

}  // namespace
}  // namespace quillpane::args
