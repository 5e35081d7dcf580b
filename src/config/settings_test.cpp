/*
 * Pins the settings document from three sides: the defaults, the round trip through the database,
 * and the refusal of unusable input. Tests that go through get() or save() create a TempStore
 * first, because both work on the process-wide database it installs. Answers are compared as
 * ordered JSON where key order matters and as plain JSON where it does not.
 */
#include "config/settings.hpp"

#include <gtest/gtest.h>

#include "config/store_test_support.hpp"

namespace quillpane::config::settings {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::TempStore;

// Parsing and dumping again strips the fixture's layout but keeps its key order, so the result can
// be compared with a compact dump character by character.
std::string record_default() {
  std::ifstream in(testing::testdata(__FILE__, "settings_default.json"));
  return ordered_json::parse(in).dump();
}

TEST(Settings, NoRowGivesTheRecordDefaultWithAll24Keys) {
  TempStore store;
  const auto answer = ordered_json(get());
  EXPECT_EQ(answer.size(), 24u);
  EXPECT_EQ(answer.dump(), record_default());
  // The 58 characters include the quotes around the four quoted font names, so a change in quoting
  // shows up here.
  EXPECT_EQ(answer["terminalFontFamily"].get<std::string>().size(), 58u);
}

TEST(Settings, AnEmptyDocumentTakesKeyDefaultsSoKeybindingsIsNull) {
  TempStore store;
  auto empty = settings_from_json(json::object());
  ASSERT_TRUE(empty);
  ASSERT_TRUE(save(*empty));
  // Reads the row directly, to show that null itself was stored and is not something get()
  // supplied.
  auto stored = json::parse(store.joined("SELECT data FROM settings WHERE id = 1"));
  EXPECT_TRUE(stored["keybindings"].is_null());
  auto expected = json::parse(record_default());
  expected["keybindings"] = nullptr;
  // Plain json sorts its keys, so this comparison covers values and ignores order.
  EXPECT_EQ(json(ordered_json(get())), expected);
}

TEST(Settings, SavedFrontEndKeysSurviveAndTheOthersAreDropped) {
  TempStore store;
  auto sent = settings_from_json(testing::read_fixture(__FILE__, "settings_from_front_end.json"));
  ASSERT_TRUE(sent) << sent.error();
  ASSERT_TRUE(save(*sent));
  const auto stored = store.joined("SELECT data FROM settings");
  EXPECT_EQ(stored.find("minimalMode"), std::string::npos);
  EXPECT_EQ(ordered_json::parse(stored).dump(), stored) << "compact, in table order";
  // rfind with start position 0 can match just at the beginning, which makes this a prefix test.
  EXPECT_EQ(stored.rfind(R"({"projectViewMode":"anything at all","expandedDetailMode":)", 0), 0u);
  const auto answer = ordered_json(get());
  EXPECT_EQ(answer["theme"], "nord");
  EXPECT_EQ(answer["secondaryTheme"], "dracula");
  EXPECT_TRUE(answer["preferredEditor"].is_null());
  EXPECT_EQ(answer["terminalFontSize"], 15);
  EXPECT_EQ(answer["sidebarSectionSizes"].dump(), R"({"groups":0.4,"projects":0.6})");
  EXPECT_EQ(answer["keybindings"].dump(), R"({"newTab":"Mod+T"})");
  EXPECT_EQ(answer["projectViewMode"], "anything at all");
  // JSON numbers compare by value, so the double 1.0 equals the integer 1.
  EXPECT_EQ(answer["uiScale"], 1);
  EXPECT_EQ(answer.size(), 24u);
  EXPECT_FALSE(answer.contains("minimalMode"));
}

TEST(Settings, StoredDocumentsMissingKeysKeepTheRest) {
  TempStore store;
  // The repeated key is not a settings key, so it does not spoil the document; theme and
  // sidebarWidth are still taken from it.
  store.exec(R"(INSERT INTO settings (id, data) VALUES (1, '{"theme":"nord","sidebarWidth":200,"unknown":1,"unknown":2}'))");
  const auto answer = ordered_json(get());
  EXPECT_EQ(answer["theme"], "nord");
  EXPECT_EQ(answer["sidebarWidth"], 200);
  EXPECT_EQ(answer["terminalFontSize"], 13);
  EXPECT_TRUE(answer["keybindings"].is_null());
}

TEST(Settings, AnUnreadableStoredDocumentGivesTheRecordDefault) {
  // Most texts carry a valid theme next to one bad value, so a reader that kept the good part
  // would answer nord and fail. 13.0 is refused for a u32 even though it is whole, because JSON
  // parses it as floating point.
  const char* stored[] = {
      R"({"theme":"nord","terminalFontSize":"13"})",
      R"({"theme":"nord","terminalFontSize":13.5})",
      R"({"theme":"nord","terminalFontSize":13.0})",
      R"({"theme":"nord","terminalFontSize":-1})",
      R"({"theme":"nord","labsWorktrees":1})",
      R"({"theme":"nord","sidebarSectionOrder":null})",
      R"({"theme":"nord","sidebarSectionOrder":["a",1]})",
      R"({"theme":"nord","crossWindowTabNumbering":null})",
      R"({"theme":"nord","theme":"dracula"})",
      R"(["nord"])",
      R"(null)",
      R"(not json)",
  };
  for (const char* text : stored) {
    // A fresh database for each text means that the insert of id 1 meets no earlier row.
    TempStore store;
    db::with_connection([&](db::Connection& c) {
      auto st = c.prepare("INSERT INTO settings (id, data) VALUES (1, ?1)");
      ASSERT_TRUE(st && st->bind_text(1, text) && st->execute());
    });
    EXPECT_EQ(ordered_json(get()).dump(), record_default()) << text;
  }
}

TEST(Settings, ArgumentsOfTheWrongTypeAreRefused) {
  // The inner braces build a JSON object with one key. 4294967296 is one more than the largest
  // uint32, so it is the first value out of range.
  struct Case {
    json value;
    const char* error;
  } cases[] = {
      {{{"terminalFontSize", 13.5}}, "invalid type: floating point `13.5`, expected u32"},
      {{{"inactivePaneOpacity", -1}}, "invalid value: integer `-1`, expected u32"},
      {{{"sidebarWidth", 4294967296}}, "invalid value: integer `4294967296`, expected u32"},
      {{{"clickThroughFocus", 0}}, "invalid type: integer `0`, expected a boolean"},
      {{{"theme", nullptr}}, "invalid type: null, expected a string"},
      {nullptr, "invalid type: null, expected struct SettingsData"},
  };
  for (const auto& c : cases) {
    auto read = settings_from_json(c.value);
    ASSERT_FALSE(read) << c.value;
    EXPECT_EQ(read.error(), c.error);
  }
  // The accepting side of the same rules: an integer serves as a floating point setting, and null
  // is allowed for a free-form JSON value.
  EXPECT_TRUE(settings_from_json({{"agentIdleTimeoutSeconds", 3}, {"sidebarSectionSizes", nullptr}}));
}

}  // namespace
}  // namespace quillpane::config::settings
