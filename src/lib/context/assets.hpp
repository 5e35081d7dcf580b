#pragma once
// The front-end files compiled into the application and how the application
// scheme answers a request path from them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/asset_entry.hpp"
#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::assets {

// A set of assets searchable by key. The compiled-in one is `embedded()`;
// tests build their own.
class Table {
 public:
  explicit Table(std::span<const Asset> entries);  // any order; kept sorted by key

  const Asset* find(std::string_view key) const;  // exact key, or nullptr
  std::span<const Asset> entries() const { return entries_; }
  // The digests of all scripts, in key order, for the content-security policy.
  std::vector<std::string_view> script_hashes() const;

  // The entry that answers a request path (query and fragment already
  // stripped): one trailing "/" dropped, percent-decoded with invalid UTF-8
  // replaced, one leading "/" dropped, empty meaning "index.html"; then the
  // path itself, path + ".html", path + "/index.html" and finally
  // "index.html" are tried, so every unknown path answers the page.
  Result<const Asset*> resolve(std::string_view request_path) const;

 private:
  std::vector<Asset> entries_;
};

const Table& embedded();

// The same operations on the compiled-in table.
const Asset* find(std::string_view key);
std::span<const Asset> entries();
std::vector<std::string_view> script_hashes();

Result<std::string> decompress(const Asset& asset);

// The MIME type for a key, by its extension.
std::string_view content_type(std::string_view key);

// The answer of the application scheme: the resolved file decompressed, with
// its content type; HTML answers also carry `csp`.
Result<shell::ServedAsset> serve(const Table& table, std::string_view request_path,
                                 std::string_view csp);
Result<shell::ServedAsset> serve(std::string_view request_path, std::string_view csp);

}  // namespace quillpane::assets
