#include "lib/context/updater.hpp"

#include <sodium.h>

namespace quillpane::updater {

OnceCell<UpdaterConfig> UPDATER;

Result<UpdaterConfig> parse_config(const nlohmann::json& config) {
  if (!config.is_object()) return err("updater configuration must be an object");
  UpdaterConfig out;
  auto endpoints = config.find("endpoints");
  if (endpoints == config.end() || !endpoints->is_array() || endpoints->empty())
    return err("updater configuration needs at least one endpoint");
  for (const auto& e : *endpoints) {
    if (!e.is_string() || !e.get<std::string>().starts_with("https://"))
      return err("updater endpoint must be an https URL: " + e.dump());
    out.endpoints.push_back(e.get<std::string>());
  }
  auto key = config.find("pubkey");
  if (key == config.end() || !key->is_string()) return err("updater configuration needs a pubkey");
  const std::string& b64 = key->get_ref<const std::string&>();
  std::string decoded(b64.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), b64.data(),
                        b64.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return err("updater pubkey is not valid Base64");
  decoded.resize(len);
  auto newline = decoded.find('\n');
  if (newline == std::string::npos || newline + 1 >= decoded.size())
    return err("updater pubkey must hold a comment line and a key line");
  out.public_key_text = std::move(decoded);
  return out;
}

Status register_updater(const nlohmann::json& config) {
  auto parsed = TRY(parse_config(config));
  UPDATER.set(std::make_unique<UpdaterConfig>(std::move(parsed)));
  return {};
}

}  // namespace quillpane::updater
