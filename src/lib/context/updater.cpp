/*
 * Turns the JSON updater configuration into a checked UpdaterConfig and publishes it in UPDATER.
 * The overrides are written into a copy of the configuration before the checks, so a value from
 * the environment has to meet the same rules as a configured one. An error returns before UPDATER
 * is set.
 */
#include "lib/context/updater.hpp"

#include <sodium.h>

#include <cstdlib>

#include "lib/context/hosts.hpp"
#include "updater/http.hpp"

namespace quillpane::updater {

OnceCell<UpdaterConfig> UPDATER;

namespace {

std::string trimmed_base(std::string url) {
  while (url.ends_with('/')) url.pop_back();
  return url;
}

}  // namespace

Overrides overrides_from_environment() {
  Overrides o;
  if (const char* url = std::getenv(kServiceUrlVariable)) o.service_url = url;
  if (const char* key = std::getenv(kPublicKeyVariable)) o.public_key = key;
  return o;
}

Result<UpdaterConfig> parse_config(const nlohmann::json& given, const Overrides& overrides) {
  if (!given.is_object()) return err("updater configuration must be an object");
  nlohmann::json config = given;
  UpdaterConfig out;
  out.service_url = std::string(hosts::kUpdateService);
  if (!overrides.service_url.empty()) {
    out.service_url = trimmed_base(overrides.service_url);
    // The list becomes a one-element array that replaces the configured endpoints.
    config["endpoints"] = {out.service_url + kUpdateCheckPath};
  }
  if (!overrides.public_key.empty()) config["pubkey"] = overrides.public_key;

  auto endpoints = config.find("endpoints");
  if (endpoints == config.end() || !endpoints->is_array() || endpoints->empty())
    return err("updater configuration needs at least one endpoint");
  for (const auto& e : *endpoints) {
    if (!e.is_string() || !allowed_url(e.get<std::string>()))
      return err("updater endpoint must be an https URL: " + e.dump());
    out.endpoints.push_back(e.get<std::string>());
  }
  auto key = config.find("pubkey");
  if (key == config.end() || !key->is_string()) return err("updater configuration needs a pubkey");
  const std::string& b64 = key->get_ref<const std::string&>();
  // Base64 decodes to fewer bytes than it has characters, so the encoded length is room enough
  // until len is known.
  std::string decoded(b64.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), b64.data(),
                        b64.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return err("updater pubkey is not valid Base64");
  decoded.resize(len);
  auto newline = decoded.find('\n');
  // A text that ends at its first newline has no key line and is refused.
  if (newline == std::string::npos || newline + 1 >= decoded.size())
    return err("updater pubkey must hold a comment line and a key line");
  out.public_key_text = std::move(decoded);
  return out;
}

Status register_updater(const nlohmann::json& config) {
  auto parsed = TRY(parse_config(config, overrides_from_environment()));
  UPDATER.set(std::make_unique<UpdaterConfig>(std::move(parsed)));
  return {};
}

}  // namespace quillpane::updater
