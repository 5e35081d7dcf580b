/*
 * Tests the record functions against a real database in a temporary folder, and the JSON reader on
 * plain values. The fixture installs a new database in the shared db::DATABASE for each test,
 * which is how the db_ functions reach it. The tests write through db_save where they can and use
 * raw SQL to create states it would not write, or to see what is stored. Error texts are compared
 * in full, so a change of wording shows up here.
 */
#include "worktree/records.hpp"

#include <gtest/gtest.h>

#include "db/database.hpp"
#include "db/test_support.hpp"

namespace quillpane::worktree {
namespace {

using db::testing::TempDir;

// Derives the branch and path from the id and uses `created` for both timestamps, so a test names
// only the values it cares about. Layout and star keep their empty defaults.
WorktreeConfig record(std::string id, std::string project, int32_t order, std::string created) {
  return WorktreeConfig{id,   project, "branch-" + id, "/wt/" + id, nullptr, false, order, created,
                        created};
}

class WorktreeRecords : public ::testing::Test {
 protected:
  // DATABASE is shared by the whole process, so it is cleared before the new one is set. The two
  // projects must exist first, because a worktree row refers to its project by foreign key.
  void SetUp() override {
    db::DATABASE.reset_for_tests();
    auto connection = db::open_database(dir_.path());
    ASSERT_TRUE(connection.ok()) << connection.error();
    db::DATABASE.set(std::make_unique<db::Database>(std::move(*connection)));
    add_project("p1");
    add_project("p2");
  }
  // Runs before `dir_` is destroyed, so the database is reset while its folder still exists.
  void TearDown() override { db::DATABASE.reset_for_tests(); }

  // The id goes into the SQL text unescaped, so it must not contain a quote. The other values are
  // mere fillers.
  static void add_project(const std::string& id) {
    db::with_connection([&](db::Connection& c) {
      db::testing::exec_or_throw(c, "INSERT INTO projects (id, name, root_path, created_at, updated_at) VALUES ('" +
                                        id + "', 'n', '/r', 't', 't')");
    });
  }
  static void exec(const std::string& sql) {
    db::with_connection([&](db::Connection& c) { db::testing::exec_or_throw(c, sql); });
  }
  // The expected texts below show the format: columns are joined by "|" and rows by ",".
  static std::string query(const std::string& sql) {
    return db::with_connection([&](db::Connection& c) { return db::testing::query_joined(c, sql); });
  }
  static std::vector<std::string> ids(const std::vector<WorktreeConfig>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
  }

  TempDir dir_;
};

TEST_F(WorktreeRecords, RoundTripAndWholeReplacement) {
  // Star, order and layout differ from their defaults and the two timestamps differ from each
  // other, so a lost or swapped column would break the comparison.
  WorktreeConfig full{"w1", "p1", "feature/x", "/src/.worktrees/feature-x",
                      nlohmann::json::parse(R"({"root":{"type":"pane","id":"a","ratio":0.5}})"), true, 7,
                      "2024-01-01T00:00:00.000Z", "2024-01-02T00:00:00.000Z"};
  ASSERT_TRUE(db_save(full).ok());
  EXPECT_EQ(*db_get("w1"), full);
  // The layout was parsed with "type" first but is stored with sorted keys, since nlohmann::json
  // does not keep the order of its input.
  EXPECT_EQ(query("SELECT layout, starred, sort_order FROM worktrees"),
            R"({"root":{"id":"a","ratio":0.5,"type":"pane"}}|1|7)");

  // Saving again without layout, star or order resets them.
  auto plain = record("w1", "p1", 0, "2024-01-03T00:00:00.000Z");
  ASSERT_TRUE(db_save(plain).ok());
  EXPECT_EQ(*db_get("w1"), plain);
  // Asks SQLite directly, because a stored text "null" would also read back as a null layout.
  EXPECT_EQ(query("SELECT layout IS NULL, starred, sort_order FROM worktrees"), "1|0|0");

  // Unknown ids and projects are ordinary outcomes: an empty optional, an empty list and a
  // successful delete.
  EXPECT_FALSE(db_get("unknown")->has_value());
  EXPECT_TRUE(db_list("unknown")->empty());
  EXPECT_TRUE(db_delete("unknown").ok());
  ASSERT_TRUE(db_delete("w1").ok());
  EXPECT_FALSE(db_get("w1")->has_value());
}

TEST_F(WorktreeRecords, ListIsOrderedBySortOrderThenCreation) {
  // "late" and "early" share order 1, so their creation time decides. "first" is the newest but
  // has order 0, which shows that the order counts before the date.
  ASSERT_TRUE(db_save(record("late", "p1", 1, "2024-03-01T00:00:00.000Z")).ok());
  ASSERT_TRUE(db_save(record("early", "p1", 1, "2024-01-01T00:00:00.000Z")).ok());
  ASSERT_TRUE(db_save(record("first", "p1", 0, "2024-05-01T00:00:00.000Z")).ok());
  ASSERT_TRUE(db_save(record("other", "p2", 0, "2024-01-01T00:00:00.000Z")).ok());
  EXPECT_EQ(ids(*db_list("p1")), (std::vector<std::string>{"first", "early", "late"}));

  // The order follows the list given; unknown ids change nothing.
  ASSERT_TRUE(db_save_order({record("late", "", 0, ""), record("ghost", "", 0, ""), record("first", "", 0, ""),
                             record("early", "", 0, "")})
                  .ok());
  EXPECT_EQ(ids(*db_list("p1")), (std::vector<std::string>{"late", "first", "early"}));
  // The unknown "ghost" uses up position 1 without a row, so the stored orders are 0, 2 and 3.
  EXPECT_EQ(query("SELECT id, sort_order FROM worktrees WHERE project_id = 'p1' ORDER BY id"),
            "early|3,first|2,late|0");
}

TEST_F(WorktreeRecords, BrokenStoredLayoutReadsAsNull) {
  auto r = record("w1", "p1", 2, "t");
  ASSERT_TRUE(db_save(r).ok());
  exec("UPDATE worktrees SET layout = '{not json'");
  // `r` was saved without a layout, so equality proves both that the broken text reads as null and
  // that the other fields survive.
  EXPECT_EQ(*db_get("w1"), r);
  EXPECT_EQ(db_list("p1")->at(0), r);
}

TEST_F(WorktreeRecords, UnknownProjectFailsAndCascadeDeletes) {
  auto orphan = db_save(record("w1", "nope", 0, "t"));
  ASSERT_FALSE(orphan.ok());
  // The part after the prefix is SQLite's own message and shows that foreign keys are enforced on
  // this connection.
  EXPECT_EQ(orphan.error(), "Failed to save worktree: FOREIGN KEY constraint failed");
  EXPECT_EQ(query("SELECT COUNT(*) FROM worktrees"), "0");

  ASSERT_TRUE(db_save(record("w2", "p1", 0, "t")).ok());
  // Only the project is deleted; its worktree row has to go with it through the cascade.
  exec("DELETE FROM projects WHERE id = 'p1'");
  EXPECT_TRUE(db_list("p1")->empty());
}

TEST_F(WorktreeRecords, UnreadableRowsFailTheRead) {
  ASSERT_TRUE(db_save(record("w1", "p1", 0, "t")).ok());
  // The value fits SQLite's 64-bit integer but exceeds the int32 maximum of 2147483647. Raw SQL is
  // needed because the record's own field cannot hold it.
  exec("UPDATE worktrees SET sort_order = 3000000000");
  EXPECT_EQ(db_list("p1").error(), "Failed to collect worktrees: Integer 3000000000 is out of range at index 6");
  EXPECT_EQ(db_get("w1").error(), "Failed to query worktree: Integer 3000000000 is out of range at index 6");
}

TEST(WorktreeConfigJson, ReadsStrictKindsAndWritesEveryKey) {
  // Leaves out `starred` and `sortOrder` and adds an unknown key. The output must fill in the
  // defaults and drop the extra key.
  const nlohmann::json minimal = {{"id", "w"},   {"projectId", "p"}, {"branchName", "b"},
                                  {"path", "/x"}, {"createdAt", "c"}, {"updatedAt", "u"},
                                  {"extra", 1},  {"layout", nullptr}};
  auto read = worktree_config_from_json(minimal);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(nlohmann::ordered_json(*read).dump(),
            R"({"id":"w","projectId":"p","branchName":"b","path":"/x","layout":null,"starred":false,)"
            R"("sortOrder":0,"createdAt":"c","updatedAt":"u"})");

  struct Case {
    std::string key;
    nlohmann::json value;  // discarded: the key is removed
    std::string error;
  };
  // 2147483648 is one above the int32 maximum, so it has the right kind but a wrong value and gets
  // a different message from 1.5. Null for `starred` is refused, although leaving the key out is
  // allowed.
  const Case cases[] = {
      {"id", nlohmann::json::value_t::discarded, "missing field `id`"},
      {"updatedAt", nlohmann::json::value_t::discarded, "missing field `updatedAt`"},
      {"path", 5, "invalid type: integer `5`, expected a string"},
      {"starred", nullptr, "invalid type: null, expected a boolean"},
      {"starred", "yes", "invalid type: string \"yes\", expected a boolean"},
      {"sortOrder", 2147483648LL, "invalid value: integer `2147483648`, expected i32"},
      {"sortOrder", 1.5, "invalid type: floating point `1.5`, expected i32"},
  };
  for (const auto& c : cases) {
    // Each case breaks one key in a fresh copy, so the error can come only from that key.
    auto input = minimal;
    if (c.value.is_discarded()) {
      input.erase(c.key);
    } else {
      input[c.key] = c.value;
    }
    auto result = worktree_config_from_json(input);
    ASSERT_FALSE(result.ok()) << c.key;
    EXPECT_EQ(result.error(), c.error) << c.key;
  }
  EXPECT_EQ(worktree_config_from_json(7).error(), "invalid type: integer `7`, expected struct WorktreeConfig");
  // A single record is not taken as a list of one. In the next check the valid first item does not
  // save the list from the bad second one.
  EXPECT_EQ(worktree_configs_from_json(minimal).error(), "invalid type: a map, expected a sequence");
  EXPECT_EQ(worktree_configs_from_json(nlohmann::json::array({minimal, "x"})).error(),
            "invalid type: string \"x\", expected struct WorktreeConfig");
}

}  // namespace
}  // namespace quillpane::worktree
