#include "shell/gtk/page_bridge.hpp"

#include <glib.h>

#include <optional>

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

namespace {
// [name, payload] or [name, payload, label], the payload given as JSON text.
std::string json_item(const std::string& event, std::string_view payload_json, const std::string* target_label) {
  std::string item = "[";
  item += json_text(event);
  item += ',';
  item += payload_json;
  if (target_label) {
    item += ',';
    item += json_text(*target_label);
  }
  item += ']';
  return item;
}

// A text item is its JSON head (the item with a null payload) behind kTextMark,
// then kTextEnd and the text. JSON items start with '['; JSON text never holds
// a raw control character, so the first kTextEnd ends the head.
constexpr char kTextMark = 'T';
constexpr char kTextEnd = '\x1f';

bool is_text_item(std::string_view item) { return !item.empty() && item.front() == kTextMark; }

// A string travels as it is, not as JSON: every byte of a terminal's flood
// would be escaped here and parsed again in the page. Text a page cannot be
// handed as a plain string (not UTF-8, or with a NUL, which g_utf8_validate
// refuses within a given length) goes as JSON.
std::optional<std::string> text_item(const std::string& event, const std::string& text,
                                     const std::string* target_label) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  const std::string head = json_item(event, "null", target_label);
  std::string item;
  item.reserve(head.size() + text.size() + 2);
  item += kTextMark;
  item += head;
  item += kTextEnd;
  item += text;
  return item;
}
}  // namespace

std::string delivery_item(const std::string& event, const nlohmann::json& payload,
                          const std::string* target_label) {
  if (payload.is_string())
    if (auto item = text_item(event, payload.get_ref<const std::string&>(), target_label)) return std::move(*item);
  return json_item(event, json_text(payload), target_label);
}

DeliveryArguments delivery_arguments(const std::vector<const std::string*>& items) {
  DeliveryArguments arguments;
  arguments.batch += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) arguments.batch += ',';
    const std::string_view item = *items[i];
    if (!is_text_item(item)) {
      arguments.batch += item;
      continue;
    }
    const size_t end = item.find(kTextEnd);
    arguments.batch += item.substr(1, end - 1);
    arguments.texts.push_back({i, item.substr(end + 1)});
  }
  arguments.batch += ']';
  return arguments;
}

const char* const kDeliveryScript =
    "const list=JSON.parse(batch);"
    "for(const i of Object.keys(texts))list[i][1]=texts[i];"
    "return window.__SHELL__&&window.__SHELL__.__deliver(list);";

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
