/*
 * Tests the registry at two levels. The ProjectRegistryTest cases drive a local ProjectRegistry
 * directly, covering claims, releases and ordering. The RegistryCommandsTest cases send commands
 * from "main" and compare the exact JSON or error text, and they also reach into the registry
 * behind those commands to set up states that the commands refuse to create.
 */
#include "lib/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "lib/windows/windows_test_support.hpp"

namespace quillpane::registry {
namespace {

using Entries = std::vector<TabOrderEntry>;

TEST(ProjectRegistryTest, ClaimsHaveOneOwnerAndOnlyTheOwnerReleases) {
  ProjectRegistry r;
  EXPECT_EQ(r.try_claim("p1", "project-a"), std::nullopt);
  EXPECT_EQ(r.try_claim("p1", "project-a"), std::nullopt);  // already its own
  EXPECT_EQ(r.try_claim("p1", "group-b"), "project-a");
  EXPECT_EQ(r.get_owner("p1"), "project-a");

  // A forced claim takes the key without asking its holder; from here on project-a counts as a
  // stranger to p1.
  r.force_claim("p1", "group-b");
  EXPECT_EQ(r.get_owner("p1"), "group-b");

  EXPECT_FALSE(r.release("p1", "project-a"));
  EXPECT_EQ(r.get_owner("p1"), "group-b");
  // Releasing a key that nobody holds is a plain false, the same as releasing another window's
  // key.
  EXPECT_FALSE(r.release("nobody-owns-this", "group-b"));
  EXPECT_TRUE(r.release("p1", "group-b"));
  EXPECT_EQ(r.get_owner("p1"), std::nullopt);
}

TEST(ProjectRegistryTest, ReleaseAllForWindowDropsItsClaimsAndTabOrderOnly) {
  ProjectRegistry r;
  // Claims and tab orders are set separately because neither implies the other; the release has to
  // clear both.
  r.force_claim("a", "project-1");
  r.force_claim("b", "project-1");
  r.force_claim("c", "main");
  r.set_tab_order("project-1", {"a", "b"});
  r.set_tab_order("main", {"c"});

  auto released = r.release_all_for_window("project-1");
  // The registry promises no order for released keys, so they are sorted before the comparison.
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.get_owner("a"), std::nullopt);
  EXPECT_EQ(r.get_owner("c"), "main");
  EXPECT_TRUE(r.get_tab_order_for_window("project-1").empty());
  EXPECT_EQ(r.get_global_tab_order(), (Entries{{"main", "c"}}));
  // A label with no claims and no tab order gives an empty list, not an error.
  EXPECT_TRUE(r.release_all_for_window("notes-1").empty());
}

TEST(ProjectRegistryTest, GlobalOrderPutsMainFirstThenLabelsByBytes) {
  ProjectRegistry r;
  r.set_tab_order("project-abc-1700000000001", {"p2", "p2"});  // duplicates kept
  r.set_tab_order("main", {"m1", "m2"});
  r.set_tab_order("group-1700000000002", {"g1"});
  r.set_tab_order("Main", {"upper"});  // not the main window: 'M' sorts before 'g'
  r.set_tab_order("mainly", {"x"});    // only begins with "main"
  r.set_tab_order("group-17", {"short"});  // a prefix comes first
  r.set_tab_order("notes-5", {});          // empty: contributes nothing
  // After "main" the first bytes decide: 'M' is 0x4D, 'g' 0x67, 'm' 0x6D and 'p' 0x70. Within a
  // window the keys keep the order they were stored in, so m1 stays before m2 and p2 appears
  // twice.
  EXPECT_EQ(r.get_global_tab_order(), (Entries{{"main", "m1"},
                                               {"main", "m2"},
                                               {"Main", "upper"},
                                               {"group-17", "short"},
                                               {"group-1700000000002", "g1"},
                                               {"mainly", "x"},
                                               {"project-abc-1700000000001", "p2"},
                                               {"project-abc-1700000000001", "p2"}}));
  // Each label appears once however many keys it has, and notes-5 is missing because its order is
  // empty.
  EXPECT_EQ(r.get_window_labels(), (std::vector<std::string>{"main", "Main", "group-17", "group-1700000000002",
                                                             "mainly", "project-abc-1700000000001"}));
  // Bytes above 0x7F sort after ASCII (unsigned comparison).
  EXPECT_TRUE(window_label_before("group-z", "group-\xC3\xA9"));
  // Byte 0x01 is lower than 'm', so only the special rule can put "main" first here.
  EXPECT_TRUE(window_label_before("main", "\x01"));
  // A label is never before itself; std::sort depends on that.
  EXPECT_FALSE(window_label_before("main", "main"));
}

// force_claim changes the owner map alone, so k is listed under both windows while only project-b
// owns it. The old window's order stays until it is set again or released.
TEST(ProjectRegistryTest, ForcedClaimLeavesTheOldTabOrderUntilReplaced) {
  ProjectRegistry r;
  r.force_claim("k", "project-a");
  r.set_tab_order("project-a", {"k"});
  r.force_claim("k", "project-b");
  r.set_tab_order("project-b", {"k"});
  EXPECT_EQ(r.get_global_tab_order(), (Entries{{"project-a", "k"}, {"project-b", "k"}}));
  EXPECT_EQ(r.get_owner("k"), "project-b");
}

class RegistryCommandsTest : public windows::testing::WindowsFixture {};

TEST_F(RegistryCommandsTest, CommandsAnswerTheWireShapes) {
  // null means the claim succeeded; a refused claim answers with the holder's label, as the next
  // call from group-1 shows.
  EXPECT_EQ(call("main", "registry_try_claim", {{"projectId", "p"}, {"windowLabel", "main"}}).value, "null");
  EXPECT_EQ(call("main", "registry_try_claim", {{"projectId", "p"}, {"windowLabel", "group-1"}}).value,
            "\"main\"");
  EXPECT_EQ(call("main", "registry_get_owner", {{"projectId", "p"}}).value, "\"main\"");
  EXPECT_EQ(call("main", "registry_get_owner", {{"projectId", "q"}}).value, "null");
  // group-1 does not hold p yet, so this release changes nothing; after the forced claim the same
  // call answers true.
  EXPECT_EQ(call("main", "registry_release", {{"projectId", "p"}, {"windowLabel", "group-1"}}).value, "false");
  EXPECT_EQ(call("main", "registry_force_claim", {{"projectId", "p"}, {"windowLabel", "group-1"}}).value, "null");
  EXPECT_EQ(call("main", "registry_release", {{"projectId", "p"}, {"windowLabel", "group-1"}}).value, "true");

  // The tab-order command stores nothing for a window that is not open, so group-1 has to exist
  // first.
  ASSERT_TRUE(shell.create_window({.label = "group-1"}));
  EXPECT_EQ(call("main", "registry_set_tab_order", {{"windowLabel", "group-1"}, {"projectIds", {"b", "a"}}}).value,
            "null");
  EXPECT_EQ(call("main", "registry_set_tab_order", {{"windowLabel", "main"}, {"projectIds", {"m"}}}).value, "null");
  // Each entry becomes a two-element array. main leads although group-1 was stored earlier, and b
  // stays before a because keys are not sorted.
  EXPECT_EQ(call("main", "registry_get_global_tab_order").value, R"([["main","m"],["group-1","b"],["group-1","a"]])");
  EXPECT_EQ(call("main", "registry_get_window_labels").value, R"(["main","group-1"])");

  auto missing = call("main", "registry_set_tab_order", {{"windowLabel", "group-1"}});
  EXPECT_EQ(missing.value,
            "invalid args `projectIds` for command `registry_set_tab_order`: command registry_set_tab_order missing "
            "required key projectIds");
}

TEST_F(RegistryCommandsTest, ClosedWindowsAreDroppedFromTheGlobalOrder) {
  // A window that is not open stores nothing.
  EXPECT_EQ(call("main", "registry_set_tab_order", {{"windowLabel", "project-x-1"}, {"projectIds", {"k"}}}).value,
            "null");
  EXPECT_TRUE(registry().get_global_tab_order().empty());

  // Entries left behind by a window that is gone: purged, claims included.
  registry().set_tab_order("main", {"m"});
  // Written straight into the registry, since the command would ignore group-9 for having no open
  // window.
  registry().set_tab_order("group-9", {"g1", "g2"});
  registry().force_claim("g1", "group-9");
  registry().force_claim("loose", "group-8");  // claims without a tab order are not noticed
  // Listing the labels does not purge, so the closed group-9 still shows; the global order read
  // next is what removes it.
  EXPECT_EQ(call("main", "registry_get_window_labels").value, R"(["main","group-9"])");
  EXPECT_EQ(call("main", "registry_get_global_tab_order").value, R"([["main","m"]])");
  EXPECT_EQ(registry().get_owner("g1"), std::nullopt);
  // group-8 never had a tab order, so it is not among the entries the purge looks at and its claim
  // survives.
  EXPECT_EQ(registry().get_owner("loose"), "group-8");
  // The same query as before the purge now lacks group-9, so its tab order was really dropped and
  // not just filtered from one answer.
  EXPECT_EQ(call("main", "registry_get_window_labels").value, R"(["main"])");
}

TEST_F(RegistryCommandsTest, EveryCommandNeedsTheRegistry) {
  // Empties the global cell that the commands read, as if setup had not run.
  registry::PROJECT_REGISTRY.reset_for_tests();
  // The tab-order row names "main", an open window, because a closed one would succeed before the
  // registry is looked at. Its empty list is spelled json::array() since a bare {} would become
  // null.
  for (auto [command, args] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"registry_try_claim", {{"projectId", "p"}, {"windowLabel", "main"}}},
           {"registry_force_claim", {{"projectId", "p"}, {"windowLabel", "main"}}},
           {"registry_release", {{"projectId", "p"}, {"windowLabel", "main"}}},
           {"registry_get_owner", {{"projectId", "p"}}},
           {"registry_set_tab_order", {{"windowLabel", "main"}, {"projectIds", nlohmann::json::array()}}},
           {"registry_get_global_tab_order", nlohmann::json::object()},
           {"registry_get_window_labels", nlohmann::json::object()}}) {
    auto answer = call("main", command, args);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value, "Registry not initialized") << command;
  }
  // The open-window check comes first.
  EXPECT_EQ(call("main", "registry_set_tab_order", {{"windowLabel", "gone"}, {"projectIds", {"a"}}}).value, "null");
}

}  // namespace
}  // namespace quillpane::registry
