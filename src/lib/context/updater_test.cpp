/*
 * Runs the configuration of the context through parse_config with several overrides and checks
 * which endpoint, service base and key come out, or that a plain http address on another host is
 * refused.
 */
#include "lib/context/updater.hpp"

#include <gtest/gtest.h>

#include "lib/context/context.hpp"

namespace quillpane::updater {
namespace {

// Base64 of "untrusted comment: test key\nRWQ...\n" stands in for a key of the tests' own.
constexpr const char* kOtherKey = "dW50cnVzdGVkIGNvbW1lbnQ6IHRlc3Qga2V5ClJXUXRlc3QK";

TEST(UpdaterConfig, TheEnvironmentPointsTheUpdaterAtAnotherServiceAndKey) {
  const auto configured = context::updater_config();
  struct Case {
    const char* name;
    Overrides overrides;
    const char* endpoint;  // "" when refused
    const char* service;
  };
  const Case cases[] = {
      {"as built", {}, "https://quillpane.ferroglen.app/api/update-check", "https://quillpane.ferroglen.app"},
      {"local test service", {"http://localhost:4321/", kOtherKey}, "http://localhost:4321/api/update-check",
       "http://localhost:4321"},
      {"another https service", {"https://updates.example.org", ""}, "https://updates.example.org/api/update-check",
       "https://updates.example.org"},
      {"plain http elsewhere", {"http://updates.example.org", ""}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = parse_config(configured, c.overrides);
    // The expected message holds the endpoint with the check path already appended, in the quotes
    // that dump() puts around a JSON string.
    if (!*c.endpoint) {
      ASSERT_FALSE(config);
      EXPECT_EQ(config.error(), R"(updater endpoint must be an https URL: "http://updates.example.org/api/update-check")");
      continue;
    }
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->endpoints, std::vector<std::string>{c.endpoint});
    EXPECT_EQ(config->service_url, c.service);
    // Only the local service row brings a key, so the comparison also shows that the other
    // accepted rows do not end up with the test key.
    const bool own_key = !c.overrides.public_key.empty();
    EXPECT_EQ(config->public_key_text == "untrusted comment: test key\nRWQtest\n", own_key);
  }
}

}  // namespace
}  // namespace quillpane::updater
