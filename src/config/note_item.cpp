/*
 * Converts notes and their attachments to and from JSON records, and to and from the texts kept in
 * columns. The two directions differ in strictness: records from JSON fail with an error on a bad
 * field, while column texts that cannot be read give an empty container. Both use the same item
 * readers underneath.
 */
#include "config/note_item.hpp"

#include "config/field_reader.hpp"
#include "config/json_text.hpp"

namespace quillpane::config {


using nlohmann::json;
using nlohmann::ordered_json;

void to_json(ordered_json& out, const NoteAttachment& attachment) {
  out = ordered_json::object();
  out["id"] = attachment.id;
  out["filePath"] = attachment.file_path;
  out["fileName"] = attachment.file_name;
  out["mimeType"] = attachment.mime_type;
  out["addedAt"] = attachment.added_at;
}

void to_json(ordered_json& out, const NoteItem& note) {
  out = ordered_json::object();
  out["id"] = note.id;
  out["content"] = note.content;
  // The vector is converted element by element through the attachment to_json above, so that
  // overload sets the key order here too.
  out["attachments"] = note.attachments;
  out["categoryValues"] = note.category_values;
  out["starred"] = note.starred;
  out["createdAt"] = note.created_at;
  out["updatedAt"] = note.updated_at;
}

Result<NoteAttachment> attachment_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct NoteAttachment"));
  NoteAttachment attachment;
  fields::Collector in(value);
  in.required("id", attachment.id, fields::string);
  in.required("filePath", attachment.file_path, fields::string);
  in.required("fileName", attachment.file_name, fields::string);
  in.required("mimeType", attachment.mime_type, fields::string);
  in.required("addedAt", attachment.added_at, fields::string);
  if (!in.ok()) return err(in.error());
  return attachment;
}

namespace {
Result<std::vector<NoteAttachment>> attachment_list(const json& value) {
  return fields::list<NoteAttachment>(value, attachment_from_json);
}
}  // namespace

Result<NoteItem> note_from_json(const json& value) {
  TRY(fields::expect_object(value, "struct NoteItem"));
  NoteItem note;
  fields::Collector in(value);
  in.required("id", note.id, fields::string);
  in.required("content", note.content, fields::string);
  // These three may be absent, in which case the member keeps its initial value. A null is not
  // treated as absent: it goes to the reader like any other value.
  in.defaulted("attachments", note.attachments, attachment_list);
  in.defaulted("categoryValues", note.category_values, fields::string_map);
  in.defaulted("starred", note.starred, fields::boolean);
  in.required("createdAt", note.created_at, fields::string);
  in.required("updatedAt", note.updated_at, fields::string);
  if (!in.ok()) return err(in.error());
  return note;
}

// Goes through ordered_json to keep the order written by to_json, starting with id. compact_text
// takes plain json, which sorts keys and would put addedAt first.
std::string attachments_text(const std::vector<NoteAttachment>& attachments) {
  try {
    return ordered_json(attachments).dump();
  } catch (const json::exception&) {
    return "[]";
  }
}

std::string category_values_text(const std::map<std::string, std::string>& values) {
  return config::compact_text(json(values), "{}");
}

// All or nothing: reading stops at the first bad attachment, so a list of two whose second lacks
// an id gives an empty result and not the first one alone.
std::vector<NoteAttachment> attachments_from_text(std::string_view text) {
  auto parsed = config::parse_exact(text);
  if (!parsed) return {};
  auto attachments = attachment_list(*parsed);
  if (!attachments) return {};
  return std::move(attachments).value();
}

std::map<std::string, std::string> category_values_from_text(std::string_view text) {
  auto parsed = config::parse_exact(text);
  if (!parsed) return {};
  // One value that the string reader refuses drops the whole map, including the entries already
  // read.
  auto values = fields::string_map(*parsed);
  if (!values) return {};
  return std::move(values).value();
}

}  // namespace quillpane::config
