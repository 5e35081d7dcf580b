#pragma once
// JSON kept in text columns: written compact with object keys in ascending
// byte order, read back only when the whole text is one JSON value.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillpane::config {

// Compact text of `value` (nlohmann's object keeps its keys sorted); `fallback`
// when it cannot be written (a string that is not UTF-8).
std::string compact_text(const nlohmann::json& value, std::string_view fallback);

// The one JSON value of `text`, with nothing but JSON whitespace around it.
std::optional<nlohmann::json> parse_exact(std::string_view text);

// As parse_exact, but a key that `guarded(depth, key)` accepts must not occur
// twice in one object (depth 1 is the top object's keys). A duplicate makes
// the text unreadable instead of letting the last one win silently.
std::optional<nlohmann::json> parse_without_repeats(
    std::string_view text, const std::function<bool(int depth, const std::string& key)>& guarded);

}  // namespace quillpane::config
