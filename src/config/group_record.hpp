#pragma once
// A group of projects as the front end exchanges it, with its notes and any
// further keys the front end chose to add.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/note_item.hpp"

namespace quillpane::config {

struct ProjectGroup {
  std::string id;
  std::string name;
  std::optional<std::string> color;
  std::string created_at;
  std::string updated_at;
  std::optional<std::vector<NoteItem>> notes;
  // Keys the record does not define, kept as one object (sorted by key).
  nlohmann::json extra = nlohmann::json::object();
};

bool is_group_key(const std::string& key);

// Named keys in their fixed order, absent optional ones left out, then the
// further keys in key order.
void to_json(nlohmann::ordered_json& out, const ProjectGroup& group);
Result<ProjectGroup> group_from_json(const nlohmann::json& value);

}  // namespace quillpane::config
