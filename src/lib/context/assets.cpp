/*
 * Answers request paths from a sorted table of brotli-compressed files. Serving resolves the path
 * to an entry, decompresses it, takes the content type from the entry's key and attaches the
 * policy to HTML. A table copies the entries but not the bytes their views point to, so those
 * bytes must outlive it. The overloads without a table share one built on first use.
 */
#include "lib/context/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include "base/text/percent.hpp"
#include "base/text/utf8.hpp"

namespace quillpane::assets {

namespace {

bool key_less(const Asset& a, const Asset& b) { return a.key < b.key; }

}  // namespace

// The lookup is a binary search, so the entries must stay in key order after this sort.
Table::Table(std::span<const Asset> entries) : entries_(entries.begin(), entries.end()) {
  std::sort(entries_.begin(), entries_.end(), key_less);
}

const Asset* Table::find(std::string_view key) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Asset& a, std::string_view k) { return a.key < k; });
  // The search gives the first key not less than the wanted one, so equality must still be
  // checked: "/b.j" would land on "/b.js".
  return it != entries_.end() && it->key == key ? &*it : nullptr;
}

std::vector<std::string_view> Table::script_hashes() const {
  std::vector<std::string_view> hashes;
  for (const Asset& asset : entries_) {
    if (!asset.sha256_base64.empty()) hashes.push_back(asset.sha256_base64);
  }
  return hashes;
}

Result<const Asset*> Table::resolve(std::string_view request_path) const {
  // The trailing slash goes before decoding and the leading one after it, so "%2Fdocs" becomes
  // "docs" while an encoded slash at the end stays.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = text::to_valid_utf8(text::percent_decode(request_path));
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  const std::array<std::string, 4> candidates = {
      "/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  // The first match wins: "/docs" tries "/docs", then finds "/docs.html". The error is reached
  // only when the table lacks "/index.html" too.
  for (const std::string& key : candidates) {
    if (const Asset* asset = find(key)) return asset;
  }
  return err("asset not found: " + path);
}

const Table& embedded() {
  static const Table table(detail::embedded_entries());
  return table;
}

const Asset* find(std::string_view key) { return embedded().find(key); }
std::span<const Asset> entries() { return embedded().entries(); }
std::vector<std::string_view> script_hashes() { return embedded().script_hashes(); }

Result<std::string> decompress(const Asset& asset) {
  std::string bytes(asset.size, '\0');
  // Passes the buffer's capacity in and gets the number of bytes written back. A longer stream
  // fails for lack of room; a shorter one is caught by the size comparison.
  std::size_t decoded_size = bytes.size();
  const auto status = BrotliDecoderDecompress(
      asset.compressed.size(), reinterpret_cast<const uint8_t*>(asset.compressed.data()),
      &decoded_size, reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) {
    return err("failed to decompress asset: " + std::string(asset.key));
  }
  return bytes;
}

std::string_view content_type(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot before the last slash belongs to a directory, as in "/dir.js/README", and is no
  // extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  std::string extension(key.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html"},       {"js", "text/javascript"},     {"mjs", "text/javascript"},
      {"css", "text/css"},         {"svg", "image/svg+xml"},      {"png", "image/png"},
      {"ttf", "font/ttf"},         {"woff2", "font/woff2"},       {"json", "application/json"},
      {"wasm", "application/wasm"},
  };
  for (const auto& [ext, type] : kTypes) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

Result<shell::ServedAsset> serve(const Table& table, std::string_view request_path,
                                 std::string_view csp) {
  auto resolved = TRY(table.resolve(request_path));
  const Asset& asset = *resolved;

  auto bytes = TRY(decompress(asset));

  shell::ServedAsset served;
  served.bytes = std::move(bytes);
  // Uses the resolved key, not the request, so "/docs" answered by "/docs.html" is served as HTML
  // with the policy.
  served.content_type = std::string(content_type(asset.key));
  if (served.content_type == "text/html") served.content_security_policy = std::string(csp);
  return served;
}

Result<shell::ServedAsset> serve(std::string_view request_path, std::string_view csp) {
  return serve(embedded(), request_path, csp);
}

}  // namespace quillpane::assets
