/*
 * Keeps the list of open workspaces and the active id as one JSON document in the database. Stored
 * text is parsed with a check for repeated keys, then read entry by entry into the record, and
 * writing reverses this. Loading falls back to an empty document on a failure at either step,
 * while saving returns the failure to its caller.
 */
#include "config/workspaces.hpp"

#include "config/document_row.hpp"
#include "config/field_reader.hpp"
#include "config/json_text.hpp"

namespace quillpane::config::workspaces {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The order of these reads decides which error is reported when several keys are missing: an entry
// with just isActive is refused for its missing id.
Result<WorkspaceRef> ref_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct WorkspaceRef"));
  WorkspaceRef ref;
  fields::Collector in(value);
  in.required("id", ref.id, fields::string);
  in.required("projectId", ref.project_id, fields::string);
  in.optional("worktreeId", ref.worktree_id, fields::string);
  in.optional("worktreePath", ref.worktree_path, fields::string);
  in.required("isActive", ref.is_active, fields::boolean);
  if (!in.ok()) return err(in.error());
  return ref;
}

Result<std::vector<WorkspaceRef>> ref_list(const json& value) {
  return fields::list<WorkspaceRef>(value, ref_from_json);
}

// Top-level keys sit at depth 1, the keys of each entry of `workspaces` at 3.
bool defined_key(int depth, const std::string& key) {
  if (depth == 1) return key == "workspaces" || key == "activeWorkspaceId";
  // Depth 2 is the array itself, which has no keys, so the objects inside it are at depth 3.
  if (depth == 3)
    return key == "id" || key == "projectId" || key == "worktreeId" || key == "worktreePath" || key == "isActive";
  return false;
}

}  // namespace

void to_json(ordered_json& out, const WorkspaceRef& ref) {
  out = ordered_json::object();
  out["id"] = ref.id;
  out["projectId"] = ref.project_id;
  // An absent worktree is left out instead of written as null. The reader takes a missing key and
  // a null alike, so the record still survives a round trip.
  if (ref.worktree_id) out["worktreeId"] = *ref.worktree_id;
  if (ref.worktree_path) out["worktreePath"] = *ref.worktree_path;
  out["isActive"] = ref.is_active;
}

void to_json(ordered_json& out, const WorkspaceData& data) {
  out = ordered_json::object();
  out["workspaces"] = data.workspaces;
  out["activeWorkspaceId"] = data.active_workspace_id ? ordered_json(*data.active_workspace_id) : ordered_json();
}

Result<WorkspaceData> workspaces_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct WorkspaceData"));
  WorkspaceData data;
  fields::Collector in(value);
  // An absent list stays empty, but an explicit null is refused, and so is a list with one bad
  // entry.
  in.defaulted("workspaces", data.workspaces, ref_list);
  in.optional("activeWorkspaceId", data.active_workspace_id, fields::string);
  if (!in.ok()) return err(in.error());
  return data;
}

Result<WorkspaceData> workspaces_from_text(std::string_view text) {
  auto parsed = parse_without_repeats(text, defined_key);
  if (!parsed) return err("unreadable workspaces text");
  return workspaces_from_json(*parsed);
}

WorkspaceData get() {
  auto text = read_document(Document::Workspaces);
  if (!text) return {};
  auto data = workspaces_from_text(*text);
  if (!data) return {};
  return std::move(data).value();
}

Status save(const WorkspaceData& data) {
  std::string text;
  try {
    // The conversion picks up the to_json overloads above, the inner one for the list entries.
    // dump() throws on text that is not valid UTF-8.
    text = ordered_json(data).dump();
  } catch (const json::exception& e) {
    return err(std::string("Failed to serialize workspaces: ") + e.what());
  }
  if (auto saved = write_document(Document::Workspaces, text); !saved) {
    return err("Failed to save workspaces: " + saved.error());
  }
  return {};
}

}  // namespace quillpane::config::workspaces
