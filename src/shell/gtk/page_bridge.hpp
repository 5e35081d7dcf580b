#pragma once
// The texts exchanged with the page bridge: the injected script, call replies
// and event deliveries.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpane::shell::gtk {

// The bridge script for one window, with that window's label, the views'
// rendering mode ("hardware" or "software") and the installed font families
// bound in.
std::string page_script(const std::string& label, std::string_view rendering,
                        const std::vector<std::string>& font_families);

// JSON text of a value; invalid UTF-8 in strings is replaced, never thrown on.
std::string json_text(const nlohmann::json& value);

// Reply envelopes the bridge unwraps: {"ok": value} fulfils, {"err": text} rejects.
std::string ok_reply(std::string_view value_json);
std::string error_reply(std::string_view error);

// One event as an element of a delivery batch: [name, payload] for events to
// every window, [name, payload, label] for events to one window. A string
// payload that the page can be handed as a plain string is kept apart from
// the JSON (see delivery_arguments).
std::string delivery_item(const std::string& event, const nlohmann::json& payload,
                          const std::string* target_label);
// The given items, in order, as the arguments of kDeliveryScript, a function
// body that delivers them and returns the JSON list of the events whose
// listeners ask to hold them (nothing when none): `batch`, the JSON list of
// the items with null for each text payload, and `texts`, an object from the
// place of each text item in that list to its text.
// The body stays the same text, so the page compiles it once; output passed
// inside the script's text would be parsed as script, and its strings
// interned, on every delivery.
struct DeliveryText {
  size_t at;
  std::string_view text;  // within its item
};
struct DeliveryArguments {
  std::string batch;
  std::vector<DeliveryText> texts;
};
DeliveryArguments delivery_arguments(const std::vector<const std::string*>& items);
extern const char* const kDeliveryScript;
// The event names in a delivery's answer; none for anything else.
std::vector<std::string> held_events(std::string_view answer);
// A function body that completes once the page releases the held `event`.
std::string release_script(const std::string& event);

// Tells the bridge whether the Super key is held.
enum class SuperKey { Up, Down };
std::string super_key_script(SuperKey key);

}  // namespace quillpane::shell::gtk
