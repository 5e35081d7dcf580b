/*
 * Compares projects_json_text byte for byte with the dump of the same projects converted to
 * ordered_json. One list holds a full project, one with awkward text and one without optional
 * lists, so the commas between items are covered too.
 */
#include "config/project_wire.hpp"

#include <gtest/gtest.h>

#include "config/store_test_support.hpp"

namespace quillpane::config {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(ProjectWire, WritesWhatTheDocumentTreeWouldWrite) {
  auto full = project_from_json(testing::read_fixture(__FILE__, "project_full.json"));
  ASSERT_TRUE(full) << full.error();
  // The id has each short escape, two control characters that need the hex form, and 0x7f and
  // multi-byte characters, which stay as they are.
  auto awkward = project_from_json({{"id", "quote\" slash\\ \b\f\n\r\t \x01\x1f\x7f é ✓"},
                                    {"name", ""},
                                    {"rootPath", "/"},
                                    {"terminalMode", "embedded"},
                                    {"layout", {{"k", "\x02"}, {"n", 1.5e300}}},
                                    {"createdAt", "c"},
                                    {"updatedAt", "u"},
                                    {"isTemporary", false},
                                    {"notes", {{{"id", "n"}, {"content", "\"\n"}, {"createdAt", "c"}, {"updatedAt", "u"},
                                                {"categoryValues", {{"a\"", "b\\"}}}}}},
                                    {"pinnedServers", json::array()},
                                    {"\x03key", {1, "two"}}});
  ASSERT_TRUE(awkward) << awkward.error();
  // With the lists reset, their members must vanish, unlike the empty pinnedServers of `awkward`,
  // which gives [].
  auto bare = *awkward;
  bare.notes.reset();
  bare.pinned_servers.reset();
  bare.native_terminal = NativeTerminal::Terminal;
  bare.extra = json::array();  // as read from a stored extra that was no object

  const std::vector<ProjectConfig> projects{*full, *awkward, bare};
  EXPECT_EQ(projects_json_text(projects), ordered_json(projects).dump());
  EXPECT_EQ(projects_json_text({}), "[]");
}

}  // namespace
}  // namespace quillpane::config
