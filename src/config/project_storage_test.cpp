/*
 * Runs the project storage functions against a real database and checks the outcome from two
 * sides. The project() helper builds a project from JSON, save or save_order writes it, and the
 * result is read back either by raw SQL through the TempStore, which shows the exact column text,
 * or as the wire text of what list() returns. Several tests change rows by SQL in between, to get
 * states the storage functions do not produce themselves. Those functions take no store argument,
 * so a TempStore has to be constructed before the first of them is called.
 */
#include "config/project_storage.hpp"

#include <gtest/gtest.h>

#include "config/store_test_support.hpp"

namespace quillpane::config::storage {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::TempStore;

// Fills in the required keys and lays `more` over them. A JSON error is thrown, since a helper
// that returns a value cannot use ASSERT; GoogleTest then reports the exception as a failure of
// the test.
ProjectConfig project(const std::string& id, json more = json::object()) {
  json value = {{"id", id},          {"name", "Name " + id}, {"rootPath", "/r/" + id}, {"terminalMode", "embedded"},
                {"layout", json::object()}, {"createdAt", "c"},       {"updatedAt", "u"}};
  // update() replaces whole top-level values and does not merge nested ones: {"layout", nullptr}
  // turns the default {} into null.
  value.update(more);
  auto parsed = project_from_json(value);
  if (!parsed) throw std::runtime_error(parsed.error());
  return std::move(parsed).value();
}

// Joins the ids in list order, such as "b,a". A failed list() comes back as text too, so the
// comparison in the test prints the reason.
std::string listed_ids(TempStore&) {
  auto projects = list();
  if (!projects) return "error: " + projects.error();
  std::string ids;
  for (const auto& p : *projects) ids += (ids.empty() ? "" : ",") + p.id;
  return ids;
}

class ProjectStore : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so each one works on a store of its own.
  TempStore store;
};

TEST_F(ProjectStore, RoundTripKeepsFurtherKeysAndOpaqueLayout) {
  auto input = project_from_json(testing::read_fixture(__FILE__, "project_full.json"));
  ASSERT_TRUE(input) << input.error();
  ASSERT_TRUE(save(*input));

  // Opaque values are stored compact with sorted keys.
  EXPECT_EQ(store.joined("SELECT layout FROM projects"), R"({"root":{"id":"a","type":"pane"},"version":2})");
  // Keys without a named field land together in `extra`, with nulls, fractions and nesting kept.
  EXPECT_EQ(store.joined("SELECT extra FROM projects"), R"({"badge":"beta","icon":{"a":[1,2.5,null],"z":1},"zeta":null})");
  EXPECT_EQ(store.joined("SELECT attachments FROM notes WHERE id = 'n1'"),
            R"([{"id":"a1","filePath":"/x/a.png","fileName":"a.png","mimeType":"image/png","addedAt":"2024-01-03"}])");

  auto listed = list();
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  // Parsing the expected file as ordered_json drops its whitespace but keeps its member order, so
  // the comparison covers the order as well.
  std::ifstream expected(testing::testdata(__FILE__, "project_full.listed.json"));
  EXPECT_EQ(testing::wire((*listed)[0]), ordered_json::parse(expected).dump());
}

TEST_F(ProjectStore, EmptyStoreAndMinimalProjectCarryEmptyChildLists) {
  auto empty = list();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // The input has neither notes nor pinnedServers, yet both must come back as empty arrays.
  ASSERT_TRUE(save(project("p", {{"isTemporary", false}, {"layout", nullptr}})));
  auto listed = list();
  ASSERT_TRUE(listed);
  // isTemporary false reads back absent; a null layout stays null.
  EXPECT_EQ(testing::wire((*listed)[0]),
            R"({"id":"p","name":"Name p","rootPath":"/r/p","terminalMode":"embedded","layout":null,)"
            R"("createdAt":"c","updatedAt":"u","starred":false,"notes":[],"pinnedServers":[]})");
}

TEST_F(ProjectStore, NewProjectsGoLastAndSavedOnesKeepTheirPlace) {
  ASSERT_TRUE(save(project("a")));
  ASSERT_TRUE(save(project("b")));
  ASSERT_TRUE(save(project("a", {{"name", "renamed"}})));
  ASSERT_TRUE(save(project("b")));
  // b was new while a held place 0 and so got 1; the second save of either moves nothing.
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM projects ORDER BY id"), "a:0,b:1");

  ASSERT_TRUE(save_order({project("b"), project("a")}));
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM projects ORDER BY id"), "a:1,b:0");
  EXPECT_EQ(listed_ids(store), "b,a");

  // Projects left out of a reorder keep their old place.
  ASSERT_TRUE(save(project("c")));
  // c was stored at 2, after the last. As the only entry here it has index 0, which b holds
  // already: places need not be unique.
  ASSERT_TRUE(save_order({project("c")}));
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM projects ORDER BY id"), "a:1,b:0,c:0");
  // An empty reorder is a success, not an error.
  EXPECT_TRUE(save_order({}));
}

TEST_F(ProjectStore, AReorderReplacesEveryListedProjectsNotes) {
  // Builds minimal notes in which the id also serves as content, so that a list of ids is enough
  // to describe them.
  auto notes = [](std::initializer_list<const char*> ids) {
    json list = json::array();
    for (const char* id : ids) list.push_back({{"id", id}, {"content", id}, {"createdAt", "c"}, {"updatedAt", "u"}});
    return list;
  };
  ASSERT_TRUE(save(project("a", {{"notes", notes({"a1", "a2"})}})));
  ASSERT_TRUE(save(project("b", {{"notes", notes({"b1"})}})));
  ASSERT_TRUE(save(project("c", {{"notes", notes({"c1"})}})));
  // b gives up its note, a lists twice (its second entry wins and takes b's
  // former note id), c is left out.
  ASSERT_TRUE(save_order({project("a", {{"notes", notes({"a3"})}}), project("b"),
                          project("a", {{"notes", notes({"a4", "b1"})}})}));
  // b's entry at index 1 comes before a's second one at index 2, so the id b1 is free again when a
  // takes it. A note's sort_order counts within its own project: a4 gets 0 and b1 gets 1. c was
  // not listed and keeps its note.
  EXPECT_EQ(store.joined("SELECT owner_id || ':' || id || ':' || sort_order FROM notes ORDER BY owner_id, sort_order"),
            "a:a4:0,a:b1:1,c:c1:0");
  // a ends with the index of its last entry, 2. c still has the 2 from its first save, so the two
  // share a place.
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM projects ORDER BY id"), "a:2,b:1,c:2");
}

TEST_F(ProjectStore, StoredColumnsReadLeniently) {
  ASSERT_TRUE(save(project("p")));
  // Each case assigns one column and names the piece of JSON that must come out. Broken layout
  // text reads as {}, and '{} x' counts as broken because of what follows the object, while
  // whitespace around null does no harm. The flags 7 and -1 both read as true.
  struct Case {
    const char* update;
    const char* expected_fragment;
  } cases[] = {
      {"native_terminal = 'Terminal'", R"("nativeTerminal":"terminal")"},
      {"native_terminal = 'iterm'", R"("nativeTerminal":"iterm")"},
      {"terminal_mode = 'NATIVE'", R"("terminalMode":"embedded")"},
      {"layout = '{oops'", R"("layout":{})"},
      {"layout = ' null' || char(10)", R"("layout":null)"},
      {"layout = '{} x'", R"("layout":{})"},
      {"extra = '[]'", R"("starred":false,"notes":[],"pinnedServers":[]})"},
      {"is_temporary = 7", R"("isTemporary":true)"},
      {"starred = -1", R"("starred":true)"},
  };
  for (const auto& c : cases) {
    // Writing the project again resets the row, so the value forced by the case before does not
    // leak into this one.
    ASSERT_TRUE(save(project("p")));
    store.exec(std::string("UPDATE projects SET ") + c.update);
    auto listed = list();
    ASSERT_TRUE(listed) << c.update << ": " << listed.error();
    // Only a fragment is searched for. The one for `extra` ends in the closing brace, which proves
    // that nothing was added after pinnedServers.
    EXPECT_NE(testing::wire((*listed)[0]).find(c.expected_fragment), std::string::npos)
        << c.update << " gave " << testing::wire((*listed)[0]);
  }
  // A stored further key can never replace a named one.
  store.exec(R"(UPDATE projects SET extra = '{"name":"shadow","x":1}')");
  auto listed = list();
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)[0].name, "Name p");
  // The closing brace makes x the last member, behind the named ones, with no second name after
  // it.
  EXPECT_NE(testing::wire((*listed)[0]).find(R"("pinnedServers":[],"x":1})"), std::string::npos);
}

TEST(ProjectList, AnUnreadableRowFailsTheWholeList) {
  // The message tells which collecting step failed and at which column index. 'x' gets into the
  // flag column because SQLite keeps text it cannot convert to a number. 4294967296 is 2^32, too
  // large for 32 bits, and 70000 is above 65535, the 16-bit maximum.
  struct Case {
    const char* sql;
    const char* error;
  } cases[] = {
      {"UPDATE projects SET starred = 'x' WHERE id = 'b'",
       "Failed to collect projects: Invalid column type Text at index: 9, name: starred"},
      {"UPDATE projects SET sort_order = 4294967296 WHERE id = 'b'",
       "Failed to collect projects: Integer 4294967296 out of range at index 10"},
      {"UPDATE notes SET starred = 'x'", "Failed to collect notes: Invalid column type Text at index: 6, name: starred"},
      {"INSERT INTO pinned_servers VALUES ('s', 'a', 'u', 'h', 70000, NULL, 't')",
       "Failed to collect pinned servers: Integer 70000 out of range at index 4"},
  };
  for (const auto& c : cases) {
    // A store for each case, since the row damaged by one would make list() fail in the next as
    // well.
    TempStore fresh;
    ASSERT_TRUE(save(project("a")));
    // In the first three cases only rows of b are bad, yet list() must not return a on its own
    // either.
    ASSERT_TRUE(save(project("b", {{"notes", json::array({{{"id", "n"}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}}})}})));
    fresh.exec(c.sql);
    auto listed = list();
    ASSERT_FALSE(listed) << c.sql;
    EXPECT_EQ(listed.error(), c.error);
  }
}

// Deleting and re-inserting the project row would take the worktree record along, as remove()
// does. The record therefore shows whether save and save_order really update in place.
TEST_F(ProjectStore, SavingInPlaceKeepsWorktreeRecords) {
  ASSERT_TRUE(save(project("p", {{"pinnedServers", json::array({{{"id", "s"}, {"url", "u"}, {"hostname", "h"},
                                                                   {"port", 1}, {"pinnedAt", "t"}}})}})));
  store.exec("INSERT INTO worktrees (id, project_id, branch_name, path, created_at, updated_at) "
             "VALUES ('w', 'p', 'b', '/w', 'c', 'u')");
  // The server id s is stored already. Saving it again works only if the old servers are deleted
  // before the new ones are inserted, because ids are unique.
  ASSERT_TRUE(save(project("p", {{"name", "again"}, {"pinnedServers", json::array({{{"id", "s"}, {"url", "u"},
                                                                                    {"hostname", "h"}, {"port", 1},
                                                                                    {"pinnedAt", "t"}}})}})));
  ASSERT_TRUE(save_order({project("p", {{"pinnedServers", json::array({{{"id", "s"}, {"url", "u"}, {"hostname", "h"},
                                                                           {"port", 1}, {"pinnedAt", "t"}}})}})}));
  EXPECT_EQ(store.joined("SELECT id FROM worktrees"), "w");
  EXPECT_EQ(store.joined("SELECT id FROM pinned_servers"), "s");

  // Absent child lists empty the stored ones.
  ASSERT_TRUE(save(project("p")));
  EXPECT_EQ(store.joined("SELECT COUNT(*) FROM pinned_servers"), "0");
  EXPECT_EQ(store.joined("SELECT id FROM worktrees"), "w");
}

TEST_F(ProjectStore, DeletingCascadesAndUnknownIdsSucceed) {
  ASSERT_TRUE(save(project("p", {{"notes", json::array({{{"id", "n"}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}}})},
                                 {"pinnedServers", json::array({{{"id", "s"}, {"url", "u"}, {"hostname", "h"},
                                                                 {"port", 1}, {"pinnedAt", "t"}}})}})));
  ASSERT_TRUE(save(project("q")));
  store.exec("INSERT INTO worktrees (id, project_id, branch_name, path, created_at, updated_at) "
             "VALUES ('w', 'p', 'b', '/w', 'c', 'u')");
  ASSERT_TRUE(remove("p"));
  // Three counts and the remaining project ids are joined into one text: 0, 0, 0 and q. That q is
  // still there shows that the delete was limited to p.
  EXPECT_EQ(store.joined("SELECT (SELECT COUNT(*) FROM notes) || (SELECT COUNT(*) FROM pinned_servers) || "
                         "(SELECT COUNT(*) FROM worktrees) || (SELECT group_concat(id) FROM projects)"),
            "000q");
  EXPECT_TRUE(remove("nobody"));
  EXPECT_EQ(listed_ids(store), "q");
}

TEST_F(ProjectStore, AFailingStepKeepsWhatWasWrittenBeforeIt) {
  ASSERT_TRUE(save(project("other", {{"pinnedServers", json::array({{{"id", "taken"}, {"url", "u"}, {"hostname", "h"},
                                                                       {"port", 1}, {"pinnedAt", "t"}}})}})));
  ASSERT_TRUE(save(project("p", {{"pinnedServers", json::array({{{"id", "old"}, {"url", "u"}, {"hostname", "h"},
                                                                   {"port", 1}, {"pinnedAt", "t"}}})}})));
  // The server list of p is emptied first, which removes old. Then fresh goes in, and taken fails
  // because the project other owns that id.
  auto saved = save(project(
      "p", {{"name", "new"},
            {"notes", json::array({{{"id", "n"}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}}})},
            {"pinnedServers", json::array({{{"id", "fresh"}, {"url", "u"}, {"hostname", "h"}, {"port", 2}, {"pinnedAt", "t"}},
                                           {{"id", "taken"}, {"url", "u"}, {"hostname", "h"}, {"port", 3}, {"pinnedAt", "t"}}})}}));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to save pinned server: UNIQUE constraint failed: pinned_servers.id");
  // Nothing is rolled back: the project row, the notes and the first server were written before
  // the failing insert and stay.
  EXPECT_EQ(store.joined("SELECT name FROM projects WHERE id = 'p'"), "new");
  EXPECT_EQ(store.joined("SELECT id FROM notes"), "n");
  EXPECT_EQ(store.joined("SELECT id FROM pinned_servers WHERE project_id = 'p'"), "fresh");

  // The reorder names its steps differently and keeps the projects before the failure.
  auto reordered = save_order({project("p"), project("q", {{"notes", json::array({{{"id", "n2"}, {"content", ""},
                                                                                   {"createdAt", "c"}, {"updatedAt", "u"}},
                                                                                  {{"id", "n2"}, {"content", ""},
                                                                                   {"createdAt", "c"}, {"updatedAt", "u"}}})}})});
  ASSERT_FALSE(reordered);
  EXPECT_EQ(reordered.error(), "Failed to save note: UNIQUE constraint failed: notes.id");
  // p was written whole at index 0, which removed its note n. q then got its row at index 1 and
  // its first n2 before the second n2 failed. The project other was not listed and keeps 0.
  EXPECT_EQ(store.joined("SELECT id || ':' || sort_order FROM projects ORDER BY id"), "other:0,p:0,q:1");
  EXPECT_EQ(store.joined("SELECT id FROM notes"), "n2");
}

}  // namespace
}  // namespace quillpane::config::storage
