#include "shell/gtk/page_bridge.hpp"

#include "shell/gtk/bridge_script.hpp"

namespace quillpane::shell::gtk {

std::string page_script(const std::string& label, std::string_view rendering,
                        const std::vector<std::string>& font_families) {
  std::string script = "(function (windowLabel, renderingMode, fontFamilies) {\n";
  script += kBridgeScript;
  script += "\n})(";
  script += json_text(label);
  script += ',';
  script += json_text(std::string(rendering));
  script += ',';
  script += json_text(font_families);
  script += ");\n";
  return script;
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ok_reply(std::string_view value_json) {
  std::string reply = "{\"ok\":";
  reply += value_json.empty() ? std::string_view("null") : value_json;
  reply += '}';
  return reply;
}

std::string error_reply(std::string_view error) {
  return "{\"err\":" + json_text(std::string(error)) + "}";
}

std::string delivery_item(const std::string& event, std::string_view payload_json,
                          const std::string* target_label) {
  std::string item = "[";
  item += json_text(event);
  item += ',';
  item += payload_json.empty() ? std::string_view("null") : payload_json;
  if (target_label) {
    item += ',';
    item += json_text(*target_label);
  }
  item += ']';
  return item;
}

std::string delivery_batch(const std::vector<const std::string*>& items) {
  size_t size = 2;
  for (const auto* item : items) size += item->size() + 1;
  std::string batch;
  batch.reserve(size);
  batch += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) batch += ',';
    batch += *items[i];
  }
  batch += ']';
  return batch;
}

const char* const kDeliveryScript =
    "return window.__SHELL__&&window.__SHELL__.__deliver(JSON.parse(batch));";

std::vector<std::string> held_events(std::string_view answer) {
  std::vector<std::string> events;
  const auto list = nlohmann::json::parse(answer, nullptr, false);
  if (!list.is_array()) return events;
  for (const auto& name : list)
    if (name.is_string()) events.push_back(name.get<std::string>());
  return events;
}

std::string release_script(const std::string& event) {
  return "return window.__SHELL__&&window.__SHELL__.__released(" + json_text(event) + ");";
}

std::string super_key_script(SuperKey key) {
  return key == SuperKey::Down ? "window.__SHELL__&&window.__SHELL__.__setSuper(true);"
              : "window.__SHELL__&&window.__SHELL__.__setSuper(false);";
}

}  // namespace quillpane::shell::gtk
