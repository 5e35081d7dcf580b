/*
 * Converts the notes board between its records and JSON. Reading goes from the outside in:
 * notes_config_from_json hands each nested list to a reader that checks its own elements, and an
 * error in one ends the whole conversion. Writing uses to_json overloads on ordered_json, so keys
 * come out in the order they are assigned. Absent options are written as null instead of being
 * left out.
 */
#include "notes/config_record.hpp"

#include "config/field_reader.hpp"

namespace quillpane::notes {

namespace fields = quillpane::config::fields;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

template <class T>
ordered_json or_null(const std::optional<T>& value) {
  // A default-constructed ordered_json is null.
  return value ? ordered_json(*value) : ordered_json();
}

Result<NoteCategoryValue> category_value_from_json(const json& value) {
  // The kind is checked first, so the collector below works on an object.
  TRY(fields::expect_object(value, "struct NoteCategoryValue"));
  NoteCategoryValue out;
  fields::Collector in(value);
  in.required("id", out.id, fields::string);
  in.required("label", out.label, fields::string);
  in.required("color", out.color, fields::string);
  in.optional("icon", out.icon, fields::string);
  in.optional("shortText", out.short_text, fields::string);
  // Errors are looked at once, after the last field; a partly filled record never leaves the
  // function.
  if (!in.ok()) return err(in.error());
  return out;
}

Result<std::vector<NoteCategoryValue>> category_values(const json& value) {
  return fields::list<NoteCategoryValue>(value, category_value_from_json);
}

Result<NoteCategory> category_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct NoteCategory"));
  NoteCategory out;
  fields::Collector in(value);
  in.required("id", out.id, fields::string);
  in.required("name", out.name, fields::string);
  // Unlike the required fields, the values go through `defaulted`, with `out.values` starting out
  // empty.
  in.defaulted("values", out.values, category_values);
  in.required("createdAt", out.created_at, fields::string);
  if (!in.ok()) return err(in.error());
  return out;
}

Result<std::vector<NoteCategory>> category_list(const json& value) {
  return fields::list<NoteCategory>(value, category_from_json);
}

Result<std::vector<NoteItem>> note_list(const json& value) { return fields::list<NoteItem>(value, quillpane::config::note_from_json); }

Result<CategoryFilters> filter_map(const json& value) {
  if (!value.is_object()) return fields::invalid_type(value, "a map");
  CategoryFilters out;
  // nlohmann::json keeps object keys sorted, so the filters arrive by category key and not in the
  // order of the text: {"b":[],"a":[]} yields a, then b.
  for (const auto& [category, values] : value.items()) {
    // One bad list fails the whole map, and the filters gathered so far are dropped.
    auto ids = TRY(fields::string_list(values));
    out.emplace_back(category, std::move(ids));
  }
  return out;
}

}  // namespace

void to_json(ordered_json& out, const NoteCategoryValue& value) {
  out = ordered_json::object();
  out["id"] = value.id;
  out["label"] = value.label;
  out["color"] = value.color;
  out["icon"] = or_null(value.icon);
  out["shortText"] = or_null(value.short_text);
}

void to_json(ordered_json& out, const NoteCategory& category) {
  out = ordered_json::object();
  out["id"] = category.id;
  out["name"] = category.name;
  // Each element is converted by the overload for a single value above.
  out["values"] = category.values;
  out["createdAt"] = category.created_at;
}

void to_json(ordered_json& out, const NotesConfig& config) {
  out = ordered_json::object();
  out["pinnedProjectIds"] = config.pinned_project_ids;
  out["minColumnWidth"] = or_null(config.min_column_width);
  out["unassignedNotes"] = config.unassigned_notes;
  out["categories"] = config.categories;
  ordered_json active = ordered_json::object();
  // Pairs become object keys in vector order. If a category occurred twice, the later list would
  // replace the earlier one.
  for (const auto& [category, values] : config.active_category_filters) active[category] = values;
  out["activeCategoryFilters"] = std::move(active);
  out["sortBy"] = or_null(config.sort_by);
  out["sortDirection"] = or_null(config.sort_direction);
  out["showCategoryFilters"] = or_null(config.show_category_filters);
}

// Field names match those written by to_json above, so a key renamed in one has to be renamed in
// the other.
Result<NotesConfig> notes_config_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct NotesConfig"));
  NotesConfig out;
  fields::Collector in(value);
  in.defaulted("pinnedProjectIds", out.pinned_project_ids, fields::string_list);
  in.optional("minColumnWidth", out.min_column_width, fields::u32);
  in.defaulted("unassignedNotes", out.unassigned_notes, note_list);
  in.defaulted("categories", out.categories, category_list);
  in.defaulted("activeCategoryFilters", out.active_category_filters, filter_map);
  in.optional("sortBy", out.sort_by, fields::string);
  in.optional("sortDirection", out.sort_direction, fields::string);
  in.optional("showCategoryFilters", out.show_category_filters, fields::boolean);
  if (!in.ok()) return err(in.error());
  return out;
}

}  // namespace quillpane::notes
