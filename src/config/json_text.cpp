/*
 * Wraps nlohmann's writer and parser so that failures come back as a fallback text or an empty
 * optional and not as exceptions. The repeat check follows the parser's events, since the finished
 * object no longer shows that a key came twice.
 */
#include "config/json_text.hpp"

#include <set>
#include <vector>

namespace quillpane::config {

using nlohmann::json;

std::string compact_text(const json& value, std::string_view fallback) {
  try {
    return value.dump();
  } catch (const json::exception&) {
    return std::string(fallback);
  }
}

std::optional<json> parse_exact(std::string_view text) {
  // With exceptions off, a failed parse, including that of an empty text, gives a discarded value.
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<json> parse_without_repeats(std::string_view text,
                                          const std::function<bool(int, const std::string&)>& guarded) {
  // One set per nesting level, so {"a":{"a":1}} is no repeat, while {"a":1,"a":2} is.
  std::vector<std::set<std::string>> seen;  // keys of each open object
  bool repeated = false;
  auto callback = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: seen.emplace_back(); break;
      case json::parse_event_t::object_end:
        if (!seen.empty()) seen.pop_back();
        break;
      case json::parse_event_t::key: {
        const auto& key = parsed.get_ref<const std::string&>();
        if (!seen.empty() && !seen.back().insert(key).second && guarded(depth, key)) repeated = true;
        break;
      }
      default: break;
    }
    // Returning true keeps every value; a repeat is only flagged and judged once parsing ends.
    return true;
  };
  json value = json::parse(text, callback, /*allow_exceptions=*/false);
  if (value.is_discarded() || repeated) return std::nullopt;
  return value;
}

}  // namespace quillpane::config
