/*
 * Checks how the notes board's configuration is seeded, saved, read back and parsed from JSON. A
 * database test opens a TempStore first, because save() and get() take no store argument, then
 * compares what get() returns with the saved record, its JSON text or the raw rows. Records are
 * built from JSON through the strict reader, so parsing is exercised on the way to save(). The
 * tests of stored display settings and of record arguments call the readers alone and need no
 * store.
 */
#include "notes/config.hpp"

#include <gtest/gtest.h>

#include "config/store_test_support.hpp"

namespace quillpane::notes::config {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using quillpane::config::testing::TempStore;

// Throws on a refused record, so a mistake in a test's own JSON ends that test with the reader's
// message instead of going on without a value.
NotesConfig board(const json& value) {
  auto read = notes_config_from_json(value);
  if (!read) throw std::runtime_error(read.error());
  return std::move(read).value();
}

// Read anew on each call, so a test can save one copy and still compare with an unchanged one.
NotesConfig fixture() { return board(quillpane::config::testing::read_fixture(__FILE__, "board.json")); }

TEST(NotesBoard, ANewDatabaseHoldsOnlyTheSeededCategories) {
  TempStore store;
  // Comparing the dumped text checks key order and written nulls as well as the values. The
  // creation times differ from run to run, so they are taken from the table.
  EXPECT_EQ(ordered_json(get()).dump(),
            R"({"pinnedProjectIds":[],"minColumnWidth":null,"unassignedNotes":[],"categories":[)"
            R"({"id":"priority","name":"Priority","values":[)"
            R"({"id":"high","label":"High","color":"#f87171","icon":null,"shortText":"H"},)"
            R"({"id":"medium","label":"Medium","color":"#fbbf24","icon":null,"shortText":"M"},)"
            R"({"id":"low","label":"Low","color":"#4ade80","icon":null,"shortText":"L"}],)"
            R"("createdAt":")" + store.joined("SELECT created_at FROM note_categories WHERE id = 'priority'") +
                R"("},{"id":"type","name":"Type","values":[)"
                R"({"id":"feature","label":"Feature","color":"#4ade80","icon":null,"shortText":"F"},)"
                R"({"id":"bug","label":"Bug","color":"#f87171","icon":null,"shortText":"B"},)"
                R"({"id":"refactoring","label":"Refactoring","color":"#fbbf24","icon":null,"shortText":"R"},)"
                R"({"id":"snippet","label":"Snippet","color":"#818cf8","icon":null,"shortText":"Sn"}],)"
                R"("createdAt":")" + store.joined("SELECT created_at FROM note_categories WHERE id = 'type'") +
                R"("}],"activeCategoryFilters":{},"sortBy":null,"sortDirection":null,"showCategoryFilters":null})");
}

TEST(NotesBoard, RoundTripOfEveryPart) {
  TempStore store;
  const auto saved = fixture();
  ASSERT_TRUE(save(saved));
  // The defaulted comparison covers every member and the order inside each list.
  EXPECT_EQ(get(), saved);
  // Number and flag are stored as bare text, while the sort texts are stored as JSON strings, with
  // their quotes and backslashes escaped. The four rows are the whole table.
  EXPECT_EQ(store.rows("SELECT key || '=' || value FROM note_config ORDER BY key"),
            (std::vector<std::string>{"minColumnWidth=280", "showCategoryFilters=false",
                                      R"(sortBy="manual \"quoted\" \\ path")", R"(sortDirection="desc")"}));
  // An unassigned note has a NULL owner, and its sort_order is its position in the list: u1 gets
  // 0, u2 gets 1.
  EXPECT_EQ(store.joined("SELECT id || ':' || owner_type || ':' || (owner_id IS NULL) || ':' || sort_order FROM notes"),
            "u1:unassigned:1:0,u2:unassigned:1:1");
  // Values keep their order and read back null for what was not sent.
  const auto wire = ordered_json(get());
  EXPECT_EQ(wire["categories"][0]["values"][1].dump(),
            R"({"id":"todo","label":"To do","color":"#222","icon":null,"shortText":null})");
  // A category without values is written as an empty array, not as null.
  EXPECT_EQ(wire["categories"][1]["values"], ordered_json::array());
  EXPECT_EQ(wire["activeCategoryFilters"].dump(), R"({"kind":["todo","idea"],"missing":["x"]})");
  // The ids are not in alphabetical order, so this would fail if the order given were lost to
  // sorting.
  EXPECT_EQ(wire["pinnedProjectIds"].dump(), R"(["p2","p1","gone"])");
}

TEST(NotesBoard, AnEmptyRecordClearsTheBoard) {
  TempStore store;
  ASSERT_TRUE(save(fixture()));
  // An empty object parses because every key may be missing. Saving it must remove what the
  // fixture stored, since a save replaces the board and does not merge into it.
  ASSERT_TRUE(save(board(json::object())));
  EXPECT_EQ(ordered_json(get()).dump(),
            R"({"pinnedProjectIds":[],"minColumnWidth":null,"unassignedNotes":[],"categories":[],)"
            R"("activeCategoryFilters":{},"sortBy":null,"sortDirection":null,"showCategoryFilters":null})");
}

TEST(NotesBoard, AFailingSaveLeavesTheBoardAsItWas) {
  struct Case {
    // The merge is shallow: a key given here replaces the fixture's whole value, so `categories`
    // holds just the entries listed in the case.
    const char* change;  // merged into the fixture
    const char* error;
  } cases[] = {
      {R"({"categories":[{"id":"a","name":"A","createdAt":"t","values":[{"id":"v","label":"","color":""}]},
                         {"id":"b","name":"B","createdAt":"t","values":[{"id":"v","label":"","color":""}]}]})",
       "Failed to save category value: UNIQUE constraint failed: note_category_values.id"},
      {R"({"categories":[{"id":"a","name":"A","createdAt":"t"},{"id":"a","name":"A","createdAt":"t"}]})",
       "Failed to save category: UNIQUE constraint failed: note_categories.id"},
      {R"({"pinnedProjectIds":["p","p"]})",
       "Failed to save pinned project: UNIQUE constraint failed: note_pinned_projects.project_id"},
      {R"({"activeCategoryFilters":{"kind":["v","v"]}})",
       "Failed to save category filter: UNIQUE constraint failed: active_category_filters.category_id, "
       "active_category_filters.value_id"},
      {R"({"unassignedNotes":[{"id":"project-note","content":"","createdAt":"c","updatedAt":"u"}]})",
       "Failed to save unassigned note: UNIQUE constraint failed: notes.id"},
  };
  for (const auto& c : cases) {
    TempStore store;
    // This note belongs to a project, so saving the board must leave it in place. The last case
    // relies on that: its unassigned note has the same id and collides with this row.
    store.exec("INSERT INTO notes (id, owner_type, owner_id, created_at, updated_at) "
               "VALUES ('project-note', 'project', 'p', 'c', 'u')");
    ASSERT_TRUE(save(fixture()));
    const auto before = get();
    auto changed = quillpane::config::testing::read_fixture(__FILE__, "board.json");
    changed.update(json::parse(c.change));
    // Every case also carries a change that is valid by itself. If a failing save kept any part of
    // its work, the new sort text could show up in the comparison with `before`.
    changed["sortBy"] = "changed";
    auto saved = save(board(changed));
    ASSERT_FALSE(saved) << c.change;
    EXPECT_EQ(saved.error(), c.error);
    EXPECT_EQ(get(), before) << c.change;
    // The connection is usable afterwards: no transaction left open.
    EXPECT_TRUE(save(board(json::object())));
  }
}

TEST(NotesBoard, StoredDisplaySettingsAreReadStrictly) {
  struct Case {
    const char* stored;
    // Empty where the text is not a u32. A leading plus and leading zeros are accepted, but
    // spaces, a decimal point and a lone plus are not; 4294967295 is the largest value that fits,
    // and one more gives nothing.
    std::optional<uint32_t> width;
  } widths[] = {{"280", 280u}, {"+280", 280u}, {"007", 7u}, {"4294967295", 4294967295u},
                {"4294967296", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt},
                {"280.0", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {" 280", std::nullopt}};
  for (const auto& c : widths) EXPECT_EQ(column_width_from_stored(c.stored), c.width) << c.stored;

  EXPECT_EQ(flag_from_stored("true"), true);
  EXPECT_EQ(flag_from_stored("false"), false);
  // The spelling must match exactly, so capitals give no value rather than false.
  EXPECT_EQ(flag_from_stored("TRUE"), std::nullopt);

  // Sort texts come back as the JSON strings they were stored as; a legacy
  // value of another kind keeps the lenient reading.
  EXPECT_EQ(sort_text_from_stored(R"("a\"b\\c")"), R"(a"b\c)");
  EXPECT_EQ(sort_text_from_stored(R"("updatedAt")"), "updatedAt");
  EXPECT_EQ(sort_text_from_stored("5"), "5");
  // This is not one complete JSON string, so the lenient reading applies: both leading quotes are
  // dropped and x remains.
  EXPECT_EQ(sort_text_from_stored(R"(""x)"), "x");
}

TEST(NotesBoard, RecordArgumentsAreReadStrictly) {
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {R"({"pinnedProjectIds":null})", "invalid type: null, expected a sequence"},
      {R"({"minColumnWidth":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"minColumnWidth":2.5})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"categories":[{"id":"a","createdAt":"t"}]})", "missing field `name`"},
      {R"({"categories":[{"id":"a","name":"A","createdAt":"t","values":[{"id":"v","label":"L"}]}]})",
       "missing field `color`"},
      {R"({"categories":[1]})", "invalid type: integer `1`, expected struct NoteCategory"},
      {R"([])", "invalid type: a sequence, expected struct NotesConfig"},
  };
  // The whole message is compared, so a change of wording in the reader fails here too.
  for (const auto& c : cases) {
    auto read = notes_config_from_json(json::parse(c.value));
    ASSERT_FALSE(read) << c.value;
    EXPECT_EQ(read.error(), c.error);
  }
  // The null that is refused for the pinned ids above is accepted for these four settings.
  EXPECT_TRUE(notes_config_from_json(
      json::parse(R"({"sortBy":null,"sortDirection":null,"minColumnWidth":null,"showCategoryFilters":null})")));
}

}  // namespace
}  // namespace quillpane::notes::config

namespace quillpane::notes::config {
namespace {

TEST(NotesBoard, UnreadableRowsOnlyEmptyTheirOwnPart) {
  TempStore store;
  ASSERT_TRUE(save(fixture()));
  // Text in `starred` makes this one row unreadable, and the whole list of unassigned notes then
  // comes back empty, u1 included.
  store.exec("UPDATE notes SET starred = 'yes' WHERE id = 'u2'");
  store.exec("UPDATE note_category_values SET label = x'00' WHERE id = 'idea'");
  store.exec("UPDATE note_config SET value = 'TRUE' WHERE key = 'showCategoryFilters'");
  const auto read = get();
  EXPECT_TRUE(read.unassigned_notes.empty());
  ASSERT_EQ(read.categories.size(), 2u);
  ASSERT_EQ(read.categories[0].values.size(), 1u);
  EXPECT_EQ(read.categories[0].values[0].id, "todo");
  EXPECT_EQ(read.show_category_filters, std::nullopt);
  // Parts stored in other tables or rows keep what the fixture gave them.
  EXPECT_EQ(read.pinned_project_ids, fixture().pinned_project_ids);
  EXPECT_EQ(read.sort_by, fixture().sort_by);
}

}  // namespace
}  // namespace quillpane::notes::config
