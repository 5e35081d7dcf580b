#pragma once
// The notes board's configuration, exchanged whole with the front end.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/note_item.hpp"

namespace quillpane::notes {

// Notes are the record projects and groups carry too.
using quillpane::config::NoteItem;

struct NoteCategoryValue {
  std::string id;
  std::string label;
  std::string color;
  std::optional<std::string> icon;
  std::optional<std::string> short_text;
  bool operator==(const NoteCategoryValue&) const = default;
};

struct NoteCategory {
  std::string id;
  std::string name;
  std::vector<NoteCategoryValue> values;
  std::string created_at;
  bool operator==(const NoteCategory&) const = default;
};

// Category id → value ids, in the order given or stored.
using CategoryFilters = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct NotesConfig {
  std::vector<std::string> pinned_project_ids;
  std::optional<uint32_t> min_column_width;
  std::vector<NoteItem> unassigned_notes;
  std::vector<NoteCategory> categories;
  CategoryFilters active_category_filters;
  std::optional<std::string> sort_by;
  std::optional<std::string> sort_direction;
  std::optional<bool> show_category_filters;
  bool operator==(const NotesConfig&) const = default;
};

// All keys always written, in their fixed order, absent optional values as null.
void to_json(nlohmann::ordered_json& out, const NoteCategoryValue& value);
void to_json(nlohmann::ordered_json& out, const NoteCategory& category);
void to_json(nlohmann::ordered_json& out, const NotesConfig& config);

// Every key may be missing; null is accepted only for the four optional values.
Result<NotesConfig> notes_config_from_json(const nlohmann::json& value);

}  // namespace quillpane::notes
