#include "shell/gtk/page_bridge.hpp"

#include <glib.h>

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

namespace {
// A text item is its JSON head (the item with a null payload) behind kTextMark,
// then kTextEnd and the text. JSON items start with '['; JSON text never holds
// a raw control character, so the first kTextEnd ends the head.
constexpr char kTextMark = 'T';
constexpr char kTextEnd = '\x1f';

bool is_text_item(std::string_view item) { return !item.empty() && item.front() == kTextMark; }
}  // namespace

std::optional<std::string> delivery_text_item(const std::string& event, std::string_view text,
                                              const std::string* target_label) {
  if (text.find('\0') != std::string_view::npos ||
      !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return std::nullopt;
  std::string item(1, kTextMark);
  item += delivery_item(event, "null", target_label);
  item.reserve(item.size() + 1 + text.size());
  item += kTextEnd;
  item += text;
  return item;
}

DeliveryArguments delivery_arguments(const std::vector<const std::string*>& items) {
  DeliveryArguments arguments;
  size_t size = 2;
  for (const auto* item : items) size += (is_text_item(*item) ? item->find(kTextEnd) : item->size()) + 1;
  arguments.batch.reserve(size);
  arguments.batch += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) arguments.batch += ',';
    std::string_view item = *items[i];
    if (is_text_item(item)) {
      const size_t end = item.find(kTextEnd);
      arguments.batch += item.substr(1, end - 1);
      arguments.texts.push_back({i, item.substr(end + 1)});
    } else {
      arguments.batch += item;
    }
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
