/*
 * Checks the window session functions against a real throwaway database. Each test opens its own
 * TempStore, which installs the process-wide database that the functions under test then use, so
 * it must be created before the first call. Rows are written through save_session or as raw SQL,
 * and read back through load_sessions or a query, so both the stored form and the reading rules
 * are pinned.
 */
#include "config/sessions.hpp"

#include <gtest/gtest.h>

#include "config/store_test_support.hpp"

namespace quillpane::config::sessions {
namespace {

using testing::TempStore;

// Width is a parameter so that two sessions with the same label can be told apart. The negative x
// shows that positions left of the origin survive storage.
WindowSession session(const std::string& label, uint32_t width = 1000) {
  return {label, "dedicated", {"p1", "w2"}, "p1", -5, 10, width, 700, true};
}

std::string labels(const std::vector<WindowSession>& sessions) {
  std::string out;
  for (const auto& s : sessions) out += (out.empty() ? "" : ",") + s.window_label;
  return out;
}

TEST(WindowSessions, SaveReplacesByLabelAndLoadsBack) {
  TempStore store;
  ASSERT_TRUE(save_session(session("project-a", 1000)));
  ASSERT_TRUE(save_session(session("project-a", 900)));
  WindowSession main{"main", "main", {}, std::nullopt, std::nullopt, std::nullopt, 1200, 800, false};
  ASSERT_TRUE(save_session(main));
  // The tab keys are stored as JSON text in one column. A single joined row with width 900 proves
  // that the second save replaced the first.
  EXPECT_EQ(store.joined("SELECT window_label || '|' || project_ids || '|' || width FROM window_sessions "
                         "WHERE window_label = 'project-a'"),
            R"(project-a|["p1","w2"]|900)");
  auto loaded = load_sessions();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], session("project-a", 900));
  EXPECT_EQ(loaded[1], main);

  ASSERT_TRUE(delete_session("project-a"));
  ASSERT_TRUE(delete_session("no-such-window"));
  EXPECT_EQ(labels(load_sessions()), "main");
}

TEST(WindowSessions, RowsAreReadLeniently) {
  TempStore store;
  // Wrong column types lose the row, odd sizes do not. Text in x drops text-x, and y = 3000000000,
  // above the int32 maximum of 2147483647, drops huge-y. Width -1 and 5000000000 do not fit
  // uint32, so they become the default 1200.
  store.exec(
      "INSERT INTO window_sessions (window_label, project_ids, x, width, height) VALUES "
      "('bad-ids', 'not a list', 1, -1, -1), "
      "('mixed-ids', '[\"a\", 1]', NULL, 5000000000, 640), "
      "('text-x', '[]', 'left', 1, 1), "
      "('huge-y', '[]', 0, 1, 1)");
  store.exec("UPDATE window_sessions SET y = 3000000000 WHERE window_label = 'huge-y'");
  auto loaded = load_sessions();
  ASSERT_EQ(labels(loaded), "bad-ids,mixed-ids");
  EXPECT_TRUE(loaded[0].project_ids.empty());
  EXPECT_EQ(loaded[0].width, 1200u);
  EXPECT_EQ(loaded[0].height, 800u);
  EXPECT_TRUE(loaded[1].project_ids.empty());
  EXPECT_EQ(loaded[1].width, 1200u);
  EXPECT_EQ(loaded[1].height, 640u);
}

TEST(WindowSessions, ReplaceAllClearsThenInsertsUntilTheFirstFailure) {
  TempStore store;
  ASSERT_TRUE(save_session(session("old")));
  ASSERT_TRUE(replace_all_sessions({}));
  EXPECT_TRUE(load_sessions().empty());

  ASSERT_TRUE(save_session(session("old")));
  // The first dup goes in with width 1, the second breaks the unique label and ends the run, so
  // after is not inserted. The old row is already gone by then.
  auto replaced = replace_all_sessions({session("dup", 1), session("dup", 2), session("after")});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Failed to insert window session: UNIQUE constraint failed: window_sessions.window_label");
  auto loaded = load_sessions();
  ASSERT_EQ(labels(loaded), "dup");
  EXPECT_EQ(loaded[0].width, 1u);
}

}  // namespace
}  // namespace quillpane::config::sessions
