#pragma once
// The updater facility: its endpoint and the public key that signed updates
// must match, registered first during setup.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/once_cell.hpp"
#include "base/result.hpp"

namespace quillpane::updater {

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key_text;  // the decoded two-line key text
};

// Checks and keeps the configuration: every endpoint an https URL, the key
// Base64 of a two-line key text.
Status register_updater(const nlohmann::json& config);

Result<UpdaterConfig> parse_config(const nlohmann::json& config);

extern OnceCell<UpdaterConfig> UPDATER;

}  // namespace quillpane::updater
