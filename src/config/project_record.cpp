/*
 * Converts projects and pinned servers between their structs and JSON. Reading is strict about the
 * named keys and gathers the rest in `extra`; writing puts out the named keys first and then those
 * from `extra`. Both directions ask the same key list which keys are named, so that list has to
 * match the fields handled in the reader and the writer.
 */
#include "config/project_record.hpp"

#include <array>
#include <string_view>

#include "config/field_reader.hpp"

namespace quillpane::config {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A new field needs its key here too. Without it the reader would also copy the key into `extra`,
// and the writer would then overwrite the field's value with that copy. The count must equal the
// entries: a spare slot would be an empty name and make the key "" count as named.
constexpr std::array<std::string_view, 14> kProjectKeys = {
    "id",        "name",      "rootPath", "terminalMode", "nativeTerminal", "layout", "createdAt",
    "updatedAt", "color",     "groupId",  "isTemporary",  "starred",        "notes",  "pinnedServers"};

// Matching is exact, so "Native" is an error and not a fallback to embedded.
Result<TerminalMode> terminal_mode(const json& value) {
  auto text = TRY(fields::string(value));
  if (text == "embedded") return TerminalMode::Embedded;
  if (text == "native") return TerminalMode::Native;
  return err("unknown variant `" + text + "`, expected `embedded` or `native`");
}

// Accepts just the two words that native_terminal_text produces, which keeps the round trip exact.
Result<NativeTerminal> native_terminal(const json& value) {
  auto text = TRY(fields::string(value));
  if (text == "iterm") return NativeTerminal::Iterm;
  if (text == "terminal") return NativeTerminal::Terminal;
  return err("unknown variant `" + text + "`, expected `iterm` or `terminal`");
}

// One malformed note makes the whole list fail.
Result<std::vector<NoteItem>> note_list(const json& value) {
  return fields::list<NoteItem>(value, note_from_json);
}

Result<std::vector<PinnedServer>> server_list(const json& value) {
  return fields::list<PinnedServer>(value, pinned_server_from_json);
}

}  // namespace

// These words are both the JSON form and the stored column text, so changing one breaks reading of
// existing rows.
const char* terminal_mode_text(TerminalMode mode) {
  return mode == TerminalMode::Native ? "native" : "embedded";
}

const char* native_terminal_text(NativeTerminal terminal) {
  return terminal == NativeTerminal::Iterm ? "iterm" : "terminal";
}

// The comparison is case-sensitive, so "Starred" is a further key and lands in `extra`.
bool is_project_key(const std::string& key) {
  for (auto named : kProjectKeys)
    if (named == key) return true;
  return false;
}

void to_json(ordered_json& out, const PinnedServer& server) {
  out = ordered_json::object();
  out["id"] = server.id;
  out["url"] = server.url;
  out["hostname"] = server.hostname;
  out["port"] = server.port;
  // An absent label leaves its key out instead of writing null.
  if (server.label) out["label"] = *server.label;
  out["pinnedAt"] = server.pinned_at;
}

// The order of the assignments is the order of the output, since ordered_json keeps insertion
// order.
void to_json(ordered_json& out, const ProjectConfig& project) {
  out = ordered_json::object();
  out["id"] = project.id;
  out["name"] = project.name;
  out["rootPath"] = project.root_path;
  out["terminalMode"] = terminal_mode_text(project.terminal_mode);
  if (project.native_terminal) out["nativeTerminal"] = native_terminal_text(*project.native_terminal);
  out["layout"] = project.layout;
  out["createdAt"] = project.created_at;
  out["updatedAt"] = project.updated_at;
  if (project.color) out["color"] = *project.color;
  if (project.group_id) out["groupId"] = *project.group_id;
  // False and absent look the same on the wire, so a project read with isTemporary false comes
  // back without the key.
  if (project.is_temporary.value_or(false)) out["isTemporary"] = true;
  out["starred"] = project.starred;
  // An empty list is still written as []; only an absent one drops the key.
  if (project.notes) out["notes"] = *project.notes;
  if (project.pinned_servers) out["pinnedServers"] = *project.pinned_servers;
  if (project.extra.is_object()) {
    // A stored further key can never shadow a named one.
    for (const auto& [key, value] : project.extra.items())
      if (!is_project_key(key)) out[key] = value;
  }
}

// A port outside 16 bits is refused by the reader, so the struct never holds a shortened number.
Result<PinnedServer> pinned_server_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct PinnedServer"));
  PinnedServer server;
  fields::Collector in(value);
  in.required("id", server.id, fields::string);
  in.required("url", server.url, fields::string);
  in.required("hostname", server.hostname, fields::string);
  in.required("port", server.port, fields::u16);
  in.optional("label", server.label, fields::string);
  in.required("pinnedAt", server.pinned_at, fields::string);
  // The collector is asked once after all fields; before this check the struct may be only partly
  // filled.
  if (!in.ok()) return err(in.error());
  return server;
}

Result<ProjectConfig> project_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct ProjectConfig"));
  ProjectConfig project;
  fields::Collector in(value);
  in.required("id", project.id, fields::string);
  in.required("name", project.name, fields::string);
  in.required("rootPath", project.root_path, fields::string);
  in.required("terminalMode", project.terminal_mode, terminal_mode);
  in.optional("nativeTerminal", project.native_terminal, native_terminal);
  // The layout is required but may be any JSON value, as its shape is not checked here.
  in.required("layout", project.layout, fields::any);
  in.required("createdAt", project.created_at, fields::string);
  in.required("updatedAt", project.updated_at, fields::string);
  in.optional("color", project.color, fields::string);
  in.optional("groupId", project.group_id, fields::string);
  in.optional("isTemporary", project.is_temporary, fields::boolean);
  // Absent means false here, whereas isTemporary stays an empty optional when absent.
  in.defaulted("starred", project.starred, fields::boolean);
  in.optional("notes", project.notes, note_list);
  in.optional("pinnedServers", project.pinned_servers, server_list);
  if (!in.ok()) return err(in.error());
  // Runs after the error check, so further keys are copied only for a valid project. For input
  // with "id" and "theme", just "theme" goes to `extra`.
  for (const auto& [key, item] : value.items())
    if (!is_project_key(key)) project.extra[key] = item;
  return project;
}

}  // namespace quillpane::config
