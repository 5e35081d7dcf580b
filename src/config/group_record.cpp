/*
 * Converts a ProjectGroup to and from JSON. One key list decides what is a named field and what
 * goes to `extra`, and both directions consult it. A new named field therefore has to go into the
 * list and into both converters.
 */
#include "config/group_record.hpp"

#include <array>
#include <string_view>

#include "config/field_reader.hpp"

namespace quillpane::config {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A named field left out here would be copied into `extra` on reading as well, and written again
// from there.
constexpr std::array<std::string_view, 6> kGroupKeys = {"id", "name", "color", "createdAt", "updatedAt", "notes"};

Result<std::vector<NoteItem>> note_list(const json& value) {
  return fields::list<NoteItem>(value, note_from_json);
}

}  // namespace

bool is_group_key(const std::string& key) {
  for (auto named : kGroupKeys)
    if (named == key) return true;
  return false;
}

void to_json(ordered_json& out, const ProjectGroup& group) {
  out = ordered_json::object();
  out["id"] = group.id;
  out["name"] = group.name;
  if (group.color) out["color"] = *group.color;
  out["createdAt"] = group.created_at;
  out["updatedAt"] = group.updated_at;
  if (group.notes) out["notes"] = *group.notes;
  // items() on an array yields index keys such as "0", which would end up as fields of the group.
  if (group.extra.is_object()) {
    for (const auto& [key, value] : group.extra.items())
      if (!is_group_key(key)) out[key] = value;
  }
}

Result<ProjectGroup> group_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct ProjectGroup"));
  ProjectGroup group;
  fields::Collector in(value);
  in.required("id", group.id, fields::string);
  in.required("name", group.name, fields::string);
  in.optional("color", group.color, fields::string);
  in.required("createdAt", group.created_at, fields::string);
  in.required("updatedAt", group.updated_at, fields::string);
  in.optional("notes", group.notes, note_list);
  // Checked after all fields were tried, so a wrongly typed updatedAt is reported ahead of a
  // missing id.
  if (!in.ok()) return err(in.error());
  for (const auto& [key, item] : value.items())
    if (!is_group_key(key)) group.extra[key] = item;
  return group;
}

}  // namespace quillpane::config
