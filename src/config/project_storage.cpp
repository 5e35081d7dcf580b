/*
 * Stores projects across three tables: the project row, its notes and its pinned servers. Both
 * saving functions go through ProjectWriter, which upserts the row and then replaces the notes and
 * servers completely, inside a commit opened by the shared owner helpers. Listing reads each table
 * once under one read transaction and joins the results in memory by project id. Reading is
 * lenient about damaged JSON and unknown words but fails on integers out of range.
 */
#include "db/collect_rows.hpp"
#include "config/project_storage.hpp"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "config/columns.hpp"
#include "config/json_text.hpp"
#include "config/owner_notes.hpp"
#include "config/owner_rows.hpp"
#include "config/write_batch.hpp"
#include "db/database.hpp"
#include "db/read_transaction.hpp"

namespace quillpane::config::storage {
namespace {

using nlohmann::json;

// Error texts of the writing steps; a save and a reorder name them differently.
struct StepTexts {
  // Each text is a prefix that the writer puts before the database's own message.
  const char* row;
  const char* clear_notes;
  const char* notes;
  const char* clear_servers;
  const char* servers;
};

// The row text also serves as the prefix for a failing commit.
constexpr StepTexts kSaveTexts{"Failed to save project: ", "Failed to clear project notes: ",
                               "Failed to save note: ", "Failed to clear pinned servers: ",
                               "Failed to save pinned server: "};
constexpr StepTexts kReorderTexts{"Failed to save project order: ",
                                  "Failed to clear project notes during reorder: ", "Failed to save note: ",
                                  "Failed to clear pinned servers during reorder: ",
                                  "Failed to save pinned server during reorder: "};

// A list of projects in one call: their stored notes are then found with one
// scan of the notes table instead of one per project (the table has no index
// on its owner).
enum class ManyProjects { No, Yes };

// Writes whole projects, preparing each kind of statement once on first use
// and reusing it for every project of the call.
class ProjectWriter {
 public:
  // Keeps references to both arguments, so they must outlive the writer; the two text sets are
  // constants and do.
  ProjectWriter(db::Connection& connection, const StepTexts& texts, ManyProjects many = ManyProjects::No)
      : connection_(connection), texts_(texts), many_(many == ManyProjects::Yes) {}

  // Writes the row, then notes, then servers, and stops at the first failure. Old notes and
  // servers are deleted even when the project carries none, so an absent list erases the stored
  // one just as an empty list does.
  Status write(const ProjectConfig& project, int64_t sort_order) {
    if (auto done = write_row(project, sort_order); !done) return err(texts_.row + done.error());
    if (auto done = clear_notes(project.id); !done) return err(texts_.clear_notes + done.error());
    if (project.notes) {
      // Prepared only when a project first brings notes, then shared by the later projects of the
      // call.
      if (!notes_) {
        auto prepared = NoteInserter::prepare(connection_, kProjectOwner);
        if (!prepared) return err(texts_.notes + prepared.error());
        notes_.emplace(std::move(prepared).value());
      }
      if (auto done = notes_->insert_all(project.id, *project.notes); !done) return err(texts_.notes + done.error());
    }
    if (auto done = run(clear_servers_, kClearServers, project.id); !done)
      return err(texts_.clear_servers + done.error());
    if (project.pinned_servers) {
      // The table gets no place column from here; the order of insertion is what read_servers
      // later returns.
      for (const auto& server : *project.pinned_servers) {
        if (auto done = insert_server(project.id, server); !done) return err(texts_.servers + done.error());
      }
    }
    return {};
  }

 private:
  // An upsert updates the existing row in place and keeps its rowid, which breaks ties when
  // projects are listed. The update list has to name every inserted column except id, or re-saving
  // would leave the old value behind.
  static constexpr const char* kUpsert =
      "INSERT INTO projects (id, name, root_path, terminal_mode, native_terminal, layout, color, group_id, "
      "is_temporary, sort_order, extra, created_at, updated_at, starred) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
      "ON CONFLICT(id) DO UPDATE SET name = excluded.name, root_path = excluded.root_path, "
      "terminal_mode = excluded.terminal_mode, native_terminal = excluded.native_terminal, "
      "layout = excluded.layout, color = excluded.color, group_id = excluded.group_id, "
      "is_temporary = excluded.is_temporary, sort_order = excluded.sort_order, extra = excluded.extra, "
      "created_at = excluded.created_at, updated_at = excluded.updated_at, starred = excluded.starred";
  static constexpr const char* kClearNotes = "DELETE FROM notes WHERE owner_type = 'project' AND owner_id = ?1";
  static constexpr const char* kClearServers = "DELETE FROM pinned_servers WHERE project_id = ?1";
  static constexpr const char* kInsertServer =
      "INSERT INTO pinned_servers (id, project_id, url, hostname, port, label, pinned_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

  // Prepares the slot's statement on first use and resets it on every use, so callers can bind at
  // once. Resetting does not clear SQLite's bindings, so each caller must bind all parameters
  // again. The pointer refers into the slot and is not owned by the caller.
  Result<db::Statement*> statement(std::optional<db::Statement>& slot, const char* sql) {
    if (!slot) {
      auto prepared = TRY(connection_.prepare(sql));
      slot.emplace(std::move(prepared));
    }
    slot->reset();
    return &*slot;
  }

  // Returns the first failure in list order. The steps have all run already, because the list is
  // built before the call.
  static Status all(std::initializer_list<Status> steps) {
    for (const auto& step : steps)
      if (!step) return step;
    return {};
  }

  Status write_row(const ProjectConfig& p, int64_t sort_order) {
    auto s = TRY(statement(upsert_, kUpsert));
    db::Statement& st = *s;
    // An optional is needed so that a project with no choice stays distinct from one that chose
    // "terminal".
    std::optional<std::string> native;
    if (p.native_terminal) native = native_terminal_text(*p.native_terminal);
    if (auto bound = all({st.bind_text(1, p.id), st.bind_text(2, p.name), st.bind_text(3, p.root_path),
                          st.bind_text(4, terminal_mode_text(p.terminal_mode)), st.bind_optional_text(5, native),
                          st.bind_text(6, compact_text(p.layout, "{}")), st.bind_optional_text(7, p.color),
                          st.bind_optional_text(8, p.group_id), st.bind_int64(9, p.is_temporary.value_or(false)),
                          st.bind_int64(10, sort_order), st.bind_text(11, compact_text(p.extra, "{}")),
                          st.bind_text(12, p.created_at), st.bind_text(13, p.updated_at),
                          st.bind_int64(14, p.starred ? 1 : 0)});
        !bound)
      return bound;
    return st.execute();
  }

  // Runs a statement whose only parameter is a text id; deleting no rows is a success.
  Status run(std::optional<db::Statement>& slot, const char* sql, const std::string& id) {
    auto s = TRY(statement(slot, sql));
    TRY(s->bind_text(1, id));
    return s->execute();
  }

  // Deletes the project's note rows. In a list, the rows each project had when
  // the call began are known from one scan and deleted by rowid; a project
  // listed a second time also has rows this call inserted, so it falls back to
  // the plain delete.
  Status clear_notes(const std::string& id) {
    // Evaluation order matters: without list mode the set is never touched, and in list mode the
    // insert reports whether this id is new. For the list A, B, A the first A and B use the scan,
    // and the second A takes the plain delete.
    if (!many_ || !cleared_.insert(id).second) return run(clear_notes_, kClearNotes, id);
    // The scan happens at the first clear, which write() reaches before inserting any note, so it
    // holds only rows from before the call.
    if (!note_rows_) {
      auto scanned = TRY(scan_note_rows());
      note_rows_ = std::move(scanned);
    }
    auto rows = note_rows_->find(id);
    if (rows == note_rows_->end()) return {};
    // These rowids still belong to this project, because its scanned rows stay in place until this
    // loop. A new note can take only a rowid that is already free, not one still waiting here.
    for (int64_t rowid : rows->second) {
      auto s = TRY(statement(delete_note_, "DELETE FROM notes WHERE rowid = ?1"));
      TRY(s->bind_int64(1, rowid));
      TRY(s->execute());
    }
    return {};
  }

  // Maps each project id to its note rowids. Ids of projects outside the list are included and
  // simply never looked up.
  Result<std::unordered_map<std::string, std::vector<int64_t>>> scan_note_rows() {
    auto scan =
        TRY(connection_.prepare("SELECT rowid, owner_id FROM notes WHERE owner_type = 'project' ORDER BY rowid"));
    std::unordered_map<std::string, std::vector<int64_t>> rows;
    for (;;) {
      auto row = TRY(scan.step());
      if (!row) return rows;
      // A row without an owner can match no project id, so it is left alone.
      if (scan.column_is_null(1)) continue;
      rows[scan.column_text(1)].push_back(scan.column_int64(0));
    }
  }

  // A plain insert: a server id that is already stored is an error, not an update.
  Status insert_server(const std::string& project_id, const PinnedServer& server) {
    auto s = TRY(statement(insert_server_, kInsertServer));
    db::Statement& st = *s;
    if (auto bound = all({st.bind_text(1, server.id), st.bind_text(2, project_id), st.bind_text(3, server.url),
                          st.bind_text(4, server.hostname), st.bind_int64(5, server.port),
                          st.bind_optional_text(6, server.label), st.bind_text(7, server.pinned_at)});
        !bound)
      return bound;
    return st.execute();
  }

  // Must stay open as long as the writer, whose prepared statements belong to it.
  db::Connection& connection_;
  const StepTexts& texts_;
  const bool many_;
  // One slot per SQL text. A slot keeps the first text it was prepared with, so it must not be
  // shared between two.
  std::optional<db::Statement> upsert_, clear_notes_, delete_note_, clear_servers_, insert_server_;
  std::optional<NoteInserter> notes_;
  // Empty optional means not scanned yet; an empty map means the scan found no notes, and it is
  // not repeated.
  std::optional<std::unordered_map<std::string, std::vector<int64_t>>> note_rows_;
  // Ids whose scanned rows were already used, filled in list mode only.
  std::unordered_set<std::string> cleared_;
};


// Reads by position in the order of the SELECT in read_projects; the two must change together. The
// values are moved into the record only after every column was read.
Result<ProjectConfig> read_project(const db::Statement& row) {
  ProjectConfig p;
  auto id = TRY(columns::text(row, 0));
  auto name = TRY(columns::text(row, 1));
  auto root_path = TRY(columns::text(row, 2));
  auto mode = TRY(columns::text(row, 3));
  auto native = TRY(columns::optional_text(row, 4));
  auto layout = TRY(columns::text(row, 5));
  auto color = TRY(columns::optional_text(row, 6));
  auto group_id = TRY(columns::optional_text(row, 7));
  auto temporary = TRY(columns::int32(row, 8));
  auto starred = TRY(columns::int32(row, 9));
  // The place is not part of the record and is dropped, but reading it still makes a row fail when
  // its value does not fit 32 bits.
  TRY(columns::int32(row, 10));
  auto extra = TRY(columns::text(row, 11));
  auto created_at = TRY(columns::text(row, 12));
  auto updated_at = TRY(columns::text(row, 13));

  p.id = std::move(id);
  p.name = std::move(name);
  p.root_path = std::move(root_path);
  // Any stored word other than "native" reads as embedded, where the JSON parser would refuse it.
  p.terminal_mode = mode == "native" ? TerminalMode::Native : TerminalMode::Embedded;
  // NULL leaves the choice empty; every other word than "iterm" becomes Terminal.
  if (native) p.native_terminal = *native == "iterm" ? NativeTerminal::Iterm : NativeTerminal::Terminal;
  // A layout that does not parse becomes an empty object, so one damaged column does not hide the
  // project.
  p.layout = parse_exact(layout).value_or(json::object());
  p.color = std::move(color);
  p.group_id = std::move(group_id);
  // Zero leaves the optional empty, so a stored false and an absent flag read the same.
  if (temporary != 0) p.is_temporary = true;
  p.starred = starred != 0;
  // Valid JSON of another kind, such as a list, is ignored as well, and `extra` keeps its default
  // empty object.
  if (auto parsed = parse_exact(extra); parsed && parsed->is_object()) p.extra = std::move(*parsed);
  p.created_at = std::move(created_at);
  p.updated_at = std::move(updated_at);
  return p;
}

// Equal places fall back to rowid, which makes the order repeatable. Notes and servers are still
// unset in the result.
Result<std::vector<ProjectConfig>> read_projects(db::Connection& connection) {
  auto statement = connection.prepare(
      "SELECT id, name, root_path, terminal_mode, native_terminal, layout, color, group_id, is_temporary, "
      "starred, sort_order, extra, created_at, updated_at FROM projects ORDER BY sort_order, rowid");
  if (!statement) return err("Failed to prepare query: " + statement.error());
  return db::collect_rows<ProjectConfig>(*statement, read_project, "Failed to collect projects: ");
}

// Starts at column 1, because column 0 holds the project id that read_servers takes itself.
Result<PinnedServer> read_server(const db::Statement& row) {
  PinnedServer server;
  auto id = TRY(columns::text(row, 1));
  auto url = TRY(columns::text(row, 2));
  auto hostname = TRY(columns::text(row, 3));
  auto port = TRY(columns::int32(row, 4));
  // The column is wider than the field: without this check 65536 would be cast to 0. The message
  // follows the form of the other range errors, with 4 as the port's position in the query.
  if (port < 0 || port > UINT16_MAX) return err("Integer " + std::to_string(port) + " out of range at index 4");
  auto label = TRY(columns::optional_text(row, 5));
  auto pinned_at = TRY(columns::text(row, 6));
  server.id = std::move(id);
  server.url = std::move(url);
  server.hostname = std::move(hostname);
  server.port = static_cast<uint16_t>(port);
  server.label = std::move(label);
  server.pinned_at = std::move(pinned_at);
  return server;
}

// Every project's pinned servers in one query, each list in insertion order.
Result<std::unordered_map<std::string, std::vector<PinnedServer>>> read_servers(db::Connection& connection) {
  // The subquery leaves out servers whose project row does not exist, so they cannot fail the
  // load.
  auto statement = connection.prepare(
      "SELECT project_id, id, url, hostname, port, label, pinned_at FROM pinned_servers "
      "WHERE project_id IN (SELECT id FROM projects) ORDER BY rowid");
  if (!statement) return err("Failed to prepare pinned servers query: " + statement.error());
  std::unordered_map<std::string, std::vector<PinnedServer>> by_project;
  for (;;) {
    auto row = statement->step();
    if (!row) return err("Failed to collect pinned servers: " + row.error());
    // The normal end: no more rows, and projects without servers have no entry in the map.
    if (!*row) return by_project;
    auto project_id = columns::text(*statement, 0);
    if (!project_id) return err("Failed to collect pinned servers: " + project_id.error());
    auto server = read_server(*statement);
    if (!server) return err("Failed to collect pinned servers: " + server.error());
    by_project[*project_id].push_back(std::move(server).value());
  }
}

}  // namespace

// The read transaction makes the three queries see the same state; without it a save in between
// could pair a project with notes from another moment.
Result<std::vector<ProjectConfig>> list() {
  return db::with_connection([](db::Connection& connection) {
    return db::in_read_transaction(connection, [&]() -> Result<std::vector<ProjectConfig>> {
      auto projects = TRY(read_projects(connection));
      auto notes = TRY(load_notes_by_owner(connection, kProjectOwner, "projects"));
      auto servers = TRY(read_servers(connection));
      // Both lists are set for every project, empty where nothing is stored, so a listed project
      // always carries them. Each list is moved out of its map, which works because an id occurs
      // once among the rows.
      for (auto& project : projects) {
        project.notes = take_owned(notes, project.id);
        project.pinned_servers = take_owned(servers, project.id);
      }
      return projects;
    });
  });
}

// An existing project keeps its place and a new one goes to the end. The writer lives for this one
// project, so it stays out of list mode and deletes notes by owner id without a scan.
Status save(const ProjectConfig& project) {
  return save_at_place(kProjectRows, project.id, kSaveTexts.row, [&](db::Connection& connection, int64_t sort_order) {
    return ProjectWriter(connection, kSaveTexts).write(project, sort_order);
  });
}

// An id that is not stored deletes nothing and is no error.
Status remove(const std::string& id) {
  return remove_owner(kProjectRows, id, "Failed to delete project notes: ", "Failed to delete project: ");
}

// Rewrites each listed project in full, not just its place, so the records passed in must be
// complete: one without notes loses its stored notes. Projects missing from the list keep their
// row and old place, which may then equal a new one.
Status save_order(const std::vector<ProjectConfig>& projects) {
  return save_in_order(projects, kReorderTexts.row, [](db::Connection& connection) {
    // One writer serves the whole list; its prepared statements, note scan and set of cleared ids
    // are useful only when shared between the projects.
    return ProjectWriter(connection, kReorderTexts, ManyProjects::Yes);
  });
}

}  // namespace quillpane::config::storage
