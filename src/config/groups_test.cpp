/*
 * Exercises the group operations against a temporary store, checking both what list() returns and
 * what the tables hold through direct SQL. Some tests use SQL to plant states that save() would
 * not produce, such as a blob in a text column. Records are built through group_from_json, so the
 * JSON reader is covered along the way.
 */
#include "config/groups.hpp"

#include <gtest/gtest.h>

#include "config/project_storage.hpp"
#include "config/store_test_support.hpp"

namespace quillpane::config::groups {
namespace {

using nlohmann::json;
using testing::TempStore;

// `more` is merged over the defaults, so it can add keys or override them, as {"name", "renamed"}
// does. Throwing on a rejected value stops the test with the reader's message.
ProjectGroup group(const std::string& id, json more = json::object()) {
  json value = {{"id", id}, {"name", "G " + id}, {"createdAt", "c"}, {"updatedAt", "u"}};
  value.update(more);
  auto parsed = group_from_json(value);
  if (!parsed) throw std::runtime_error(parsed.error());
  return std::move(parsed).value();
}

json a_note(const std::string& id) { return {{"id", id}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}}; }

// Flattens the list to one string, either ids such as "b,a" or the full JSON. Errors become text
// too, so a single comparison covers success and failure.
std::string listed(bool ids_only = true) {
  auto groups = list();
  if (!groups) return "error: " + groups.error();
  if (!ids_only) return testing::wire(*groups);
  std::string out;
  for (const auto& g : *groups) out += (out.empty() ? "" : ",") + g.id;
  return out;
}

// GoogleTest builds a new fixture object for each test, and with it a new TempStore.
class GroupStore : public ::testing::Test {
 protected:
  TempStore store;
};

TEST_F(GroupStore, RoundTripWithFurtherKeysInKeyOrder) {
  // The further keys are given out of order at both levels, so the expected text proves that they
  // are sorted, nested ones included.
  ASSERT_TRUE(save(group("g", {{"zeta", true}, {"alpha", {{"b", 1}, {"a", 2}}}, {"color", nullptr},
                               {"notes", json::array({a_note("n")})}})));
  // The trailing 1 is SQLite's true: a JSON null color is stored as SQL NULL.
  EXPECT_EQ(store.joined("SELECT extra || '|' || (color IS NULL) FROM groups"), R"({"alpha":{"a":2,"b":1},"zeta":true}|1)");
  EXPECT_EQ(listed(false),
            R"([{"id":"g","name":"G g","createdAt":"c","updatedAt":"u","notes":[{"id":"n","content":"","attachments":[],)"
            R"("categoryValues":{},"starred":false,"createdAt":"c","updatedAt":"u"}],"alpha":{"a":2,"b":1},"zeta":true}])");

  // Saved again without notes (or with null notes) it loses them.
  ASSERT_TRUE(save(group("g", {{"notes", nullptr}, {"color", "#abc"}})));
  EXPECT_EQ(listed(false), R"([{"id":"g","name":"G g","color":"#abc","createdAt":"c","updatedAt":"u","notes":[]}])");

  // A stored extra that is not an object lists no further keys.
  store.exec("UPDATE groups SET extra = '[]'");
  EXPECT_EQ(listed(false), R"([{"id":"g","name":"G g","color":"#abc","createdAt":"c","updatedAt":"u","notes":[]}])");
}

TEST_F(GroupStore, PlacesNewGroupsLastAndKeepsStoredOnes) {
  ASSERT_TRUE(save(group("a")));
  EXPECT_EQ(store.joined("SELECT sort_order FROM groups"), "0");
  // With the only group moved to 4, a new one must land on 5; a place taken from the row count
  // would give 1. Saving "a" again must leave it at 4.
  store.exec("UPDATE groups SET sort_order = 4");
  ASSERT_TRUE(save(group("b")));
  ASSERT_TRUE(save(group("a", {{"name", "renamed"}})));
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM groups ORDER BY id"), "a:4,b:5");

  ASSERT_TRUE(save_order({group("b"), group("a")}));
  EXPECT_EQ(listed(), "b,a");
  ASSERT_TRUE(save(group("c")));
  // Only "c" is given, so it gets index 0 while "a" and "b" keep their places; "b" and "c" now
  // share 0.
  ASSERT_TRUE(save_order({group("c")}));
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM groups ORDER BY id"), "a:1,b:0,c:0");
  EXPECT_TRUE(save_order({}));
}

TEST_F(GroupStore, DeletingKeepsProjectsGroupId) {
  ASSERT_TRUE(save(group("g", {{"notes", json::array({a_note("n")})}})));
  auto project = project_from_json({{"id", "p"}, {"name", "P"}, {"rootPath", "/p"}, {"terminalMode", "embedded"},
                                    {"layout", json::object()}, {"createdAt", "c"}, {"updatedAt", "u"}, {"groupId", "g"}});
  ASSERT_TRUE(project);
  ASSERT_TRUE(storage::save(*project));
  ASSERT_TRUE(remove("g"));
  // Deleting an id that is not stored counts as success.
  ASSERT_TRUE(remove("never-there"));
  // Three results joined into one string: no groups, no notes, and the project's group id still
  // "g".
  EXPECT_EQ(store.joined("SELECT (SELECT COUNT(*) FROM groups) || (SELECT COUNT(*) FROM notes) || "
                         "(SELECT group_id FROM projects)"),
            "00g");
}

TEST_F(GroupStore, NoteIdClashesFailAfterTheRowWasWritten) {
  // The note belongs to a project, so the group's clearing step leaves it in place and the later
  // insert clashes: note ids are unique across all owners.
  store.exec("INSERT INTO notes (id, owner_type, owner_id, created_at, updated_at) VALUES ('taken', 'project', 'p', 'c', 'u')");
  ASSERT_TRUE(save(group("g", {{"notes", json::array({a_note("old")})}})));
  auto saved = save(group("g", {{"name", "new"}, {"notes", json::array({a_note("taken")})}}));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to save group note: UNIQUE constraint failed: notes.id");
  // The steps before the failed insert remain in effect: the row has its new name and the old note
  // is gone.
  EXPECT_EQ(store.joined("SELECT name FROM groups"), "new");
  EXPECT_EQ(store.joined("SELECT COUNT(*) FROM notes WHERE owner_type = 'group'"), "0");

  // Saving the same notes again works: the group's own notes go first.
  ASSERT_TRUE(save(group("g", {{"notes", json::array({a_note("x"), a_note("y")})}})));
  ASSERT_TRUE(save(group("g", {{"notes", json::array({a_note("x"), a_note("y")})}})));

  // Both notes are new but share an id, so the clash comes from within the list itself.
  auto reordered = save_order({group("g", {{"notes", json::array({a_note("z"), a_note("z")})}})});
  ASSERT_FALSE(reordered);
  EXPECT_EQ(reordered.error(), "Failed to save group note during reorder: UNIQUE constraint failed: notes.id");
}

TEST_F(GroupStore, AnUnreadableRowFailsTheList) {
  ASSERT_TRUE(save(group("g")));
  // SQLite does not convert blobs in text columns, so the value stays a blob and the text reader
  // refuses it.
  store.exec("UPDATE groups SET color = x'41'");
  EXPECT_EQ(listed(), "error: Failed to collect groups: Invalid column type Blob at index: 2, name: color");
}

TEST_F(GroupStore, TextsHoldingNulReadBackWhileIllFormedTextFailsTheList) {
  // The length is given because a plain literal would end at the NUL; the id is three bytes long.
  const std::string id("g\0h", 3);
  ASSERT_TRUE(save(group(id, {{"name", std::string("N\0", 2)}})));
  auto groups = list();
  ASSERT_TRUE(groups) << groups.error();
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ((*groups)[0].id, id);
  EXPECT_EQ((*groups)[0].name, std::string("N\0", 2));
  // The cast keeps the bytes and only changes the type to TEXT. 4e and 00 are valid UTF-8, but ff
  // never is, so the whole list fails.
  store.exec("UPDATE groups SET name = CAST(x'4e00ff' AS TEXT)");
  EXPECT_EQ(listed(), "error: Failed to collect groups: Invalid UTF-8 text at index: 1, name: name");
}

}  // namespace
}  // namespace quillpane::config::groups
