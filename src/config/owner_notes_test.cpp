/*
 * Checks the note rows against a temporary store: defaults, list order, separation of owners,
 * tolerance of damaged JSON columns, and the exact error texts. Most tests save or insert rows,
 * load them back through the small helpers below, and compare ids as one joined string. The last
 * test needs no store and covers the strict JSON parser, the counterpart to the lenient column
 * reader.
 */
#include "config/owner_notes.hpp"

#include <gtest/gtest.h>

#include "config/project_storage.hpp"
#include "config/store_test_support.hpp"

namespace quillpane::config::storage {
namespace {

using nlohmann::json;
using testing::TempStore;

// Builds a note from only its four required keys, so the optional ones take the parser's defaults.
// A parse failure throws, which fails the calling test.
NoteItem note(const std::string& id) {
  auto parsed = note_from_json({{"id", id}, {"content", "text " + id}, {"createdAt", "c"}, {"updatedAt", "u"}});
  if (!parsed) throw std::runtime_error(parsed.error());
  return std::move(parsed).value();
}

// Passing std::nullopt asks for rows whose owner_id is NULL, which differs from any text id.
Result<std::vector<NoteItem>> load(std::string_view type, std::optional<std::string> id) {
  return db::with_connection([&](db::Connection& c) { return load_notes_for_owner(c, type, id); });
}

// Inserts without clearing, so a test that saves the same owner twice must delete the rows in
// between.
Status save(const std::string& owner, const std::vector<NoteItem>& notes) {
  return db::with_connection([&](db::Connection& c) { return save_notes_for_owner(c, owner, notes); });
}

// Folds success and failure into one string, so a single comparison also shows the error text when
// a load fails.
std::string ids(const Result<std::vector<NoteItem>>& notes) {
  if (!notes) return "error: " + notes.error();
  std::string out;
  for (const auto& n : *notes) out += (out.empty() ? "" : ",") + n.id;
  return out;
}

TEST(OwnerNotes, AMinimalNoteTakesItsDefaults) {
  TempStore store;
  ASSERT_TRUE(save("p", {note("n")}));
  // Empty containers are stored as the texts [] and {}, and the first note gets place 0.
  EXPECT_EQ(store.joined("SELECT owner_type, owner_id, attachments, category_values, starred, sort_order FROM notes"),
            "project|p|[]|{}|0|0");
  auto loaded = load(kProjectOwner, "p");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(testing::wire(*loaded),
            R"([{"id":"n","content":"text n","attachments":[],"categoryValues":{},"starred":false,"createdAt":"c","updatedAt":"u"}])");
}

// The second save uses reverse id order, so a load sorted by id would pass the first half and fail
// here.
TEST(OwnerNotes, ListsKeepTheirOrderAndEachOwnerSeesOnlyItsOwn) {
  TempStore store;
  ASSERT_TRUE(save("p", {note("a"), note("b"), note("c")}));
  EXPECT_EQ(store.joined("SELECT id || sort_order FROM notes ORDER BY id"), "a0,b1,c2");
  EXPECT_EQ(ids(load(kProjectOwner, "p")), "a,b,c");
  store.exec("DELETE FROM notes");
  ASSERT_TRUE(save("p", {note("c"), note("b"), note("a")}));
  EXPECT_EQ(ids(load(kProjectOwner, "p")), "c,b,a");

  // The same owner id "p" is used under three owner types, so a query that ignored the type would
  // mix them. Rows u1 and u2 share a type and differ only in NULL against "p".
  store.exec("INSERT INTO notes (id, owner_type, owner_id, created_at, updated_at) VALUES "
             "('g', 'group', 'p', 'c', 'u'), ('u1', 'unassigned', NULL, 'c', 'u'), ('u2', 'unassigned', 'p', 'c', 'u')");
  EXPECT_EQ(ids(load(kProjectOwner, "p")), "c,b,a");
  EXPECT_EQ(ids(load(kGroupOwner, "p")), "g");
  EXPECT_EQ(ids(load(kUnassignedOwner, std::nullopt)), "u1");
  EXPECT_EQ(ids(load(kUnassignedOwner, "p")), "u2");
}

// Each case damages one or both JSON columns and gives the number of entries that must remain. The
// first shows that broken attachments leave a good category map alone; the third, that a trailing
// newline is still accepted; the fourth, that trailing text or a single non-string value empties
// the field.
TEST(OwnerNotes, BrokenJsonColumnsReadAsEmptyAndTheRestSurvives) {
  struct Case {
    const char* attachments;
    const char* category_values;
    size_t attachment_count;
    size_t value_count;
  } cases[] = {
      {"not json", "{\"type\":\"bug\"}", 0, 1},
      {"[{\"id\":\"a\",\"filePath\":\"f\",\"fileName\":\"n\",\"addedAt\":\"t\"}]", "{}", 0, 0},  // no mimeType
      {"[{\"id\":\"a\",\"filePath\":\"f\",\"fileName\":\"n\",\"mimeType\":\"m\",\"addedAt\":\"t\"}]\n", "{}", 1, 0},
      {"[] x", "{\"type\":1}", 0, 0},
      {"{}", "[]", 0, 0},
  };
  // A new store per case lets every case reuse the id "n".
  for (const auto& c : cases) {
    TempStore store;
    store.exec("INSERT INTO notes (id, owner_type, owner_id, content, created_at, updated_at, starred) "
               "VALUES ('n', 'project', 'p', 'kept', 'c', 'u', 5)");
    // The damaged texts are bound rather than written into the SQL, so their quotes need no
    // escaping.
    db::with_connection([&](db::Connection& conn) {
      auto st = conn.prepare("UPDATE notes SET attachments = ?1, category_values = ?2");
      ASSERT_TRUE(st && st->bind_text(1, c.attachments) && st->bind_text(2, c.category_values) && st->execute());
    });
    auto loaded = load(kProjectOwner, "p");
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_EQ(loaded->size(), 1u);
    const auto& n = (*loaded)[0];
    EXPECT_EQ(n.attachments.size(), c.attachment_count) << c.attachments;
    EXPECT_EQ(n.category_values.size(), c.value_count) << c.category_values;
    EXPECT_EQ(n.content, "kept");
    EXPECT_TRUE(n.starred);  // any non-zero value
  }
}

// Ids are unique across all owners, so a project cannot take an id that a group's note holds.
TEST(OwnerNotes, ANoteIdOfAnotherOwnerFailsAfterTheRowsBeforeIt) {
  TempStore store;
  store.exec("INSERT INTO notes (id, owner_type, owner_id, created_at, updated_at) VALUES ('taken', 'group', 'g', 'c', 'u')");
  auto saved = save("p", {note("first"), note("taken"), note("third")});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to save note: UNIQUE constraint failed: notes.id");
  // With no transaction around the save, "first" stays stored and "third" was never tried.
  EXPECT_EQ(ids(load(kProjectOwner, "p")), "first");
}

TEST(OwnerNotes, AnUnreadableRowFailsTheLoad) {
  TempStore store;
  // The number is two to the power of 32, one step past what 32 bits hold. Cut down to its low
  // bits it would read as 0, so the load must report it instead. Index 4 is the place of starred
  // in the column list, counted from zero.
  store.exec("INSERT INTO notes (id, owner_type, owner_id, created_at, updated_at, starred) "
             "VALUES ('n', 'project', 'p', 'c', 'u', 4294967296)");
  EXPECT_EQ(ids(load(kProjectOwner, "p")), "error: Failed to collect notes: Integer 4294967296 out of range at index 4");
}

// Unlike the stored columns, a note passed in as JSON is refused on the first wrong shape. An
// absent starred is fine, but an explicit null is not, and the attachments case shows that an
// error inside a nested item comes through unchanged.
TEST(OwnerNotes, ANoteArgumentIsReadStrictly) {
  struct Case {
    json value;
    const char* error;
  } cases[] = {
      {{{"id", "n"}, {"createdAt", "c"}, {"updatedAt", "u"}}, "missing field `content`"},
      {{{"id", "n"}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}, {"starred", nullptr}},
       "invalid type: null, expected a boolean"},
      {{{"id", "n"}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}, {"categoryValues", {{"type", 1}}}},
       "invalid type: integer `1`, expected a string"},
      {{{"id", "n"}, {"content", ""}, {"createdAt", "c"}, {"updatedAt", "u"}, {"attachments", {json::object()}}},
       "missing field `id`"},
      {"text", "invalid type: string \"text\", expected struct NoteItem"},
  };
  for (const auto& c : cases) {
    auto parsed = note_from_json(c.value);
    ASSERT_FALSE(parsed) << c.value;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

}  // namespace
}  // namespace quillpane::config::storage
