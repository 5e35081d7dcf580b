/*
 * Keeps window sessions in the table window_sessions, one row each. The public functions do their
 * work inside db::with_connection, and both writing paths go through run_insert and bind_session.
 * Failed writes return a Status whose prefix names the step, whereas loading reports no error to
 * its caller and returns the sessions it could read.
 */
#include "config/sessions.hpp"

#include "config/columns.hpp"
#include "config/field_reader.hpp"
#include "config/json_text.hpp"
#include "db/database.hpp"
#include "base/logging.hpp"

namespace quillpane::config::sessions {
namespace {

// The order here fixes the parameter numbers in bind_session, counted from 1, and the column
// numbers in read_session, counted from 0: width is ?7 and column 6.
constexpr const char* kColumns =
    "window_label, window_type, project_ids, active_project_id, x, y, width, height, is_maximized";

Status bind_session(db::Statement& st, const WindowSession& s) {
  // All nine binds run before the first result is looked at; the first failure in parameter order
  // is returned. An absent x or y is bound as NULL, which keeps it apart from position 0.
  for (const auto& bound :
       {st.bind_text(1, s.window_label), st.bind_text(2, s.window_type),
        st.bind_text(3, compact_text(nlohmann::json(s.project_ids), "[]")),
        st.bind_optional_text(4, s.active_project_id),
        s.x ? st.bind_int64(5, *s.x) : st.bind_null(5), s.y ? st.bind_int64(6, *s.y) : st.bind_null(6),
        st.bind_int64(7, s.width), st.bind_int64(8, s.height), st.bind_int64(9, s.is_maximized ? 1 : 0)})
    if (!bound) return bound;
  return {};
}

// `verb` becomes part of the SQL text, so it must be a fixed literal, never input.
Status run_insert(db::Connection& connection, const char* verb, const WindowSession& session) {
  auto statement = TRY(connection.prepare(std::string(verb) + " INTO window_sessions (" + kColumns +
                                          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
  TRY(bind_session(statement, session));
  return statement.execute();
}

// An unsigned 32-bit column, or `fallback` when it is anything else.
uint32_t u32_or(const db::Statement& row, int column, uint32_t fallback) {
  auto value = row.read_int64(column);
  // The check is made on the 64-bit value, because the cast alone would turn 4294967296 into 0.
  if (!value || *value < 0 || *value > UINT32_MAX) return fallback;
  return static_cast<uint32_t>(*value);
}

// An unreadable value in one of the seven columns checked here gives nullopt, and load_sessions
// skips the row. Bad project ids or sizes do not cost the session.
std::optional<WindowSession> read_session(const db::Statement& row) {
  auto label = columns::text(row, 0);
  auto type = columns::text(row, 1);
  auto ids = columns::text(row, 2);
  auto active = columns::optional_text(row, 3);
  auto x = columns::optional_int32(row, 4);
  auto y = columns::optional_int32(row, 5);
  auto maximized = columns::int32(row, 8);
  if (!label || !type || !ids || !active || !x || !y || !maximized) return std::nullopt;
  WindowSession session;
  session.window_label = std::move(label).value();
  session.window_type = std::move(type).value();
  // Text that is not a JSON list of strings leaves project_ids at its default.
  if (auto parsed = parse_exact(*ids)) {
    if (auto list = fields::string_list(*parsed)) session.project_ids = std::move(list).value();
  }
  session.active_project_id = std::move(active).value();
  session.x = *x;
  session.y = *y;
  session.width = u32_or(row, 6, 1200);
  session.height = u32_or(row, 7, 800);
  session.is_maximized = *maximized != 0;
  return session;
}

}  // namespace

Status save_session(const WindowSession& session) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    // OR REPLACE deletes a row that clashes on a unique key and inserts a new one, so a session
    // saved again may move back in load_sessions, which sorts by rowid.
    if (auto saved = run_insert(connection, "INSERT OR REPLACE", session); !saved)
      return err("Failed to save window session: " + saved.error());
    return {};
  });
}

std::vector<WindowSession> load_sessions() {
  return db::with_connection([](db::Connection& connection) {
    std::vector<WindowSession> sessions;
    auto statement = connection.prepare(std::string("SELECT ") + kColumns + " FROM window_sessions ORDER BY rowid");
    if (!statement) {
      logging::get("quillpane_lib::config::sessions")
          ->warn("Failed to prepare load_sessions query: {}", statement.error());
      return sessions;
    }
    for (;;) {
      auto row = statement->step();
      // A failed step ends the loop just as the end of the rows does, with the sessions read so
      // far.
      if (!row || !*row) return sessions;
      if (auto session = read_session(*statement)) sessions.push_back(std::move(*session));
    }
  });
}

// A label without a row is a success, since a DELETE that matches nothing is no error.
Status delete_session(const std::string& window_label) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    auto statement = connection.prepare("DELETE FROM window_sessions WHERE window_label = ?1");
    if (!statement) return err("Failed to delete window session: " + statement.error());
    if (auto bound = statement->bind_text(1, window_label); !bound)
      return err("Failed to delete window session: " + bound.error());
    if (auto done = statement->execute(); !done) return err("Failed to delete window session: " + done.error());
    return {};
  });
}

Status replace_all_sessions(const std::vector<WindowSession>& sessions) {
  return db::with_connection([&](db::Connection& connection) -> Status {
    if (auto cleared = connection.execute_batch("DELETE FROM window_sessions"); !cleared)
      return err("Failed to clear window sessions: " + cleared.error());
    for (const auto& session : sessions) {
      // Plain INSERT makes a clash on a unique key fail, where OR REPLACE would drop the earlier
      // entry of the same list.
      if (auto inserted = run_insert(connection, "INSERT", session); !inserted)
        return err("Failed to insert window session: " + inserted.error());
    }
    return {};
  });
}

}  // namespace quillpane::config::sessions
