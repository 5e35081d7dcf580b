#pragma once
// One note of a project, a group or the notes board, with its attachments.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::config {

struct NoteAttachment {
  std::string id;
  std::string file_path;
  std::string file_name;
  std::string mime_type;
  std::string added_at;
  bool operator==(const NoteAttachment&) const = default;
};

struct NoteItem {
  std::string id;
  std::string content;
  std::vector<NoteAttachment> attachments;
  std::map<std::string, std::string> category_values;  // category id → value id
  bool starred = false;
  std::string created_at;
  std::string updated_at;
  bool operator==(const NoteItem&) const = default;
};

// Wire form, keys in their fixed order.
void to_json(nlohmann::ordered_json& out, const NoteAttachment& attachment);
void to_json(nlohmann::ordered_json& out, const NoteItem& note);

Result<NoteAttachment> attachment_from_json(const nlohmann::json& value);
Result<NoteItem> note_from_json(const nlohmann::json& value);

// The two JSON columns of a note row. Writing falls back to the empty
// container; reading gives the empty container for anything that is not
// exactly one value of the expected shape.
std::string attachments_text(const std::vector<NoteAttachment>& attachments);
std::string category_values_text(const std::map<std::string, std::string>& values);
std::vector<NoteAttachment> attachments_from_text(std::string_view text);
std::map<std::string, std::string> category_values_from_text(std::string_view text);

}  // namespace quillpane::config
