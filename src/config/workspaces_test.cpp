/*
 * Tests the workspaces document, and the custom themes stored in a similar row, against a
 * temporary database. Some cases save a record and compare the stored text; others plant raw text
 * in the table to see what loading makes of it. The rules for single entries are checked on parsed
 * JSON, without a store.
 */
#include "config/workspaces.hpp"

#include <gtest/gtest.h>

#include "config/custom_themes.hpp"
#include "config/store_test_support.hpp"

namespace quillpane::config::workspaces {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::TempStore;

// A table name cannot be a bound parameter, so it is joined into the SQL, while the text is bound
// and needs no quoting. OR REPLACE lets the helper overwrite a row that already has id 1.
void store_text(const std::string& table, const char* text) {
  db::with_connection([&](db::Connection& c) {
    auto st = c.prepare("INSERT OR REPLACE INTO " + table + " (id, data) VALUES (1, ?1)");
    ASSERT_TRUE(st && st->bind_text(1, text) && st->execute());
  });
}

TEST(Workspaces, NothingStoredGivesTheEmptyDocument) {
  TempStore store;
  EXPECT_EQ(ordered_json(get()).dump(), R"({"workspaces":[],"activeWorkspaceId":null})");
  EXPECT_EQ(custom_themes::get(), json::array());
}

TEST(Workspaces, RoundTripDropsUnknownKeysAndAbsentWorktrees) {
  TempStore store;
  // The active id nowhere matches neither entry, yet it is kept: the reader does not compare it
  // with the list. The null worktreeId of w1 reads as absent and so disappears from the stored
  // text.
  auto data = workspaces_from_json(json::parse(R"({
    "workspaces": [
      {"id": "w1", "projectId": "p1", "worktreeId": null, "isActive": true, "extra": 1},
      {"id": "w2", "projectId": "p1", "worktreeId": "t", "worktreePath": "/t", "isActive": false}
    ],
    "activeWorkspaceId": "nowhere",
    "more": true
  })"));
  ASSERT_TRUE(data) << data.error();
  ASSERT_TRUE(save(*data));
  const char* expected =
      R"({"workspaces":[{"id":"w1","projectId":"p1","isActive":true},)"
      R"({"id":"w2","projectId":"p1","worktreeId":"t","worktreePath":"/t","isActive":false}],"activeWorkspaceId":"nowhere"})";
  EXPECT_EQ(store.joined("SELECT data FROM workspaces"), expected);
  EXPECT_EQ(ordered_json(get()).dump(), expected);

  auto empty = workspaces_from_json(json::object());
  ASSERT_TRUE(empty);
  ASSERT_TRUE(save(*empty));
  EXPECT_EQ(ordered_json(get()).dump(), R"({"workspaces":[],"activeWorkspaceId":null})");
}

TEST(Workspaces, OneUnreadableEntryLosesTheWholeStoredDocument) {
  // In the first text the entry a is complete, but b lacks isActive, and a is lost with it. The
  // others cover a null list, a repeated key at each checked depth, a value that is not an object,
  // and broken syntax.
  const char* stored[] = {
      R"({"workspaces":[{"id":"a","projectId":"p","isActive":true},{"id":"b","projectId":"p"}]})",
      R"({"workspaces":null})",
      R"({"workspaces":[{"id":"a","id":"b","projectId":"p","isActive":true}]})",
      R"({"activeWorkspaceId":"a","activeWorkspaceId":"b"})",
      R"("text")",
      R"({"workspaces":[] trailing)",
  };
  for (const char* text : stored) {
    TempStore store;
    store_text("workspaces", text);
    EXPECT_EQ(ordered_json(get()).dump(), R"({"workspaces":[],"activeWorkspaceId":null})") << text;
  }
  // Opened after the loop because each TempStore resets the shared database when it is created and
  // when it is destroyed; two alive at once would disturb each other.
  TempStore store;
  store_text("workspaces", R"({"workspaces":[{"id":"a","projectId":"p","isActive":true,"x":1,"x":2}]})");
  EXPECT_EQ(get().workspaces.size(), 1u) << "a repeated unknown key does not matter";
}

TEST(Workspaces, EntriesNameTheFirstMissingKey) {
  // The first entry lacks both id and projectId, and the error names id, the one read first. A
  // null isActive counts as a wrong type, not as a missing key.
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {R"({"workspaces":[{"isActive":true}]})", "missing field `id`"},
      {R"({"workspaces":[{"id":"a","isActive":true}]})", "missing field `projectId`"},
      {R"({"workspaces":[{"id":"a","projectId":"p"}]})", "missing field `isActive`"},
      {R"({"workspaces":[{"id":"a","projectId":"p","isActive":null}]})", "invalid type: null, expected a boolean"},
      {R"([])", "invalid type: a sequence, expected struct WorkspaceData"},
  };
  for (const auto& c : cases) {
    auto read = workspaces_from_json(json::parse(c.value));
    ASSERT_FALSE(read) << c.value;
    EXPECT_EQ(read.error(), c.error);
  }
}

TEST(CustomThemes, AnyValueComesBackAsItWasSaved) {
  // The shape of the value is not checked. A stored null comes back as null, which differs from
  // the empty array given for a missing row or for unparsable text.
  for (const char* value : {R"([{"name":"mine","colors":{"fg":"#fff"}}])", R"({"not":"a list"})", R"("text")", "null", "3"}) {
    TempStore store;
    ASSERT_TRUE(custom_themes::save(json::parse(value)));
    EXPECT_EQ(custom_themes::get(), json::parse(value)) << value;
  }
  TempStore store;
  store_text("custom_themes", "[oops");
  EXPECT_EQ(custom_themes::get(), json::array());
}

}  // namespace
}  // namespace quillpane::config::workspaces
