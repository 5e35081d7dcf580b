/*
 * Turns the service's JSON into a Release without throwing on malformed text. A top-level url
 * takes precedence over the platforms table, and within that table the key with the bundle type
 * comes before the bare one. Notes and date are optional, while version, url and signature are
 * required.
 */
#include "updater/release.hpp"

#include <nlohmann/json.hpp>

namespace quillpane::updater {
namespace {

using nlohmann::json;

// A missing key and a value that is not a string both read as empty, so one emptiness check later
// covers either.
std::string text_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<Release> parse_release(std::string_view body) {
  // With exceptions off, bad input yields a discarded value, which is not an object and so fails
  // the next check.
  const json doc = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || !doc.contains("version") || !doc["version"].is_string()) return err(kNoValidRelease);
  Release r;
  r.version = doc["version"].get<std::string>();
  r.notes = text_of(doc, "notes");
  r.pub_date = text_of(doc, "pub_date");

  const json* entry = nullptr;
  std::string key(kPlatformKey);
  // The key's presence decides, whatever its value: a null url here ends in the error about a
  // missing url, and platforms is not consulted.
  if (doc.contains("url")) {
    entry = &doc;
  } else if (auto platforms = doc.find("platforms"); platforms != doc.end() && platforms->is_object()) {
    // Gives "linux-x86_64-tar.gz". Once that entry is chosen, key takes this name so that a later
    // error points at the entry really read.
    const std::string with_bundle = key + "-" + std::string(kBundleType);
    if (auto it = platforms->find(with_bundle); it != platforms->end() && it->is_object()) {
      entry = &*it;
      key = with_bundle;
    } else if (auto bare = platforms->find(key); bare != platforms->end() && bare->is_object()) {
      entry = &*bare;
    }
  }
  if (!entry) return err("The platform " + key + " was not found in the release's platforms");
  r.url = text_of(*entry, "url");
  r.signature = text_of(*entry, "signature");
  if (r.url.empty() || r.signature.empty())
    return err("The release's download for " + key + " names no url or no signature");
  return r;
}

}  // namespace quillpane::updater
