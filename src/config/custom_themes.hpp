#pragma once
// The front end's custom themes: one JSON value of any kind, kept whole in the
// only row of table `custom_themes`.
#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillpane::config::custom_themes {

// The stored value, whatever its kind; an empty array when there is none or it
// is not JSON. Never fails.
nlohmann::json get();
Status save(const nlohmann::json& themes);

}  // namespace quillpane::config::custom_themes
