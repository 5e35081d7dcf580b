/*
 * Loads and stores the settings record as JSON text through the shared document row. Reading turns
 * a failure at either step into the default record, while saving reports its failures.
 */
#include "config/settings.hpp"

#include "config/document_row.hpp"

namespace quillpane::config::settings {

SettingsData get() {
  auto text = read_document(Document::Settings);
  if (!text) return SettingsData{};
  auto settings = settings_from_text(*text);
  if (!settings) return SettingsData{};
  return std::move(settings).value();
}

Status save(const SettingsData& settings) {
  std::string text;
  try {
    // dump() throws when a string is not valid UTF-8, hence the catch.
    text = nlohmann::ordered_json(settings).dump();
  } catch (const nlohmann::json::exception& e) {
    return err(std::string("Failed to serialize settings: ") + e.what());
  }
  if (auto saved = write_document(Document::Settings, text); !saved) {
    return err("Failed to save settings: " + saved.error());
  }
  return {};
}

}  // namespace quillpane::config::settings
