#pragma once
// The updater facility: its endpoint and the public key that signed updates
// must match, registered first during setup. The environment may point both
// elsewhere (tests use a local service and a key of their own):
// QUILLPANE_SERVICE_URL names the maker's service base, QUILLPANE_UPDATER_PUBKEY
// the key in the configuration's form.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/once_cell.hpp"
#include "base/result.hpp"

namespace quillpane::updater {

inline constexpr const char* kServiceUrlVariable = "QUILLPANE_SERVICE_URL";
inline constexpr const char* kPublicKeyVariable = "QUILLPANE_UPDATER_PUBKEY";
inline constexpr const char* kUpdateCheckPath = "/api/update-check";

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key_text;  // the decoded two-line key text
  std::string service_url;      // the maker's service base: changelog and images
};

struct Overrides {
  std::string service_url;  // empty: as configured
  std::string public_key;   // empty: as configured
};

// The overrides the environment names.
Overrides overrides_from_environment();

// Checks and keeps the configuration with the environment's overrides.
Status register_updater(const nlohmann::json& config);

// Checks the configuration: every endpoint https (plain http only on this
// machine), the key Base64 of a two-line key text. Errors:
//   "updater configuration must be an object"
//   "updater configuration needs at least one endpoint"
//   "updater endpoint must be an https URL: {endpoint}"
//   "updater configuration needs a pubkey", "updater pubkey is not valid Base64",
//   "updater pubkey must hold a comment line and a key line"
Result<UpdaterConfig> parse_config(const nlohmann::json& config, const Overrides& overrides = {});

extern OnceCell<UpdaterConfig> UPDATER;

}  // namespace quillpane::updater
