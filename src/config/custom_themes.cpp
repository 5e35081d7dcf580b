/*
 * Loads and stores one JSON value as text through the document row functions. Loading turns a
 * missing row or unparsable text into an empty array, while saving reports its failures.
 */
#include "config/custom_themes.hpp"

#include "config/document_row.hpp"
#include "config/json_text.hpp"

namespace quillpane::config::custom_themes {

nlohmann::json get() {
  auto text = read_document(Document::CustomThemes);
  if (!text) return nlohmann::json::array();
  return parse_exact(*text).value_or(nlohmann::json::array());
}

Status save(const nlohmann::json& themes) {
  std::string text;
  // dump() throws on a string that is not UTF-8; this happens before the write, so the stored row
  // stays as it was.
  try {
    text = themes.dump();
  } catch (const nlohmann::json::exception& e) {
    return err(std::string("Failed to serialize custom themes: ") + e.what());
  }
  if (auto saved = write_document(Document::CustomThemes, text); !saved) {
    return err("Failed to save custom themes: " + saved.error());
  }
  return {};
}

}  // namespace quillpane::config::custom_themes
