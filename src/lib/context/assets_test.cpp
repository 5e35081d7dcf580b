/*
 * Tests path lookup, decompression, content types and the policy on small tables made here, then
 * compares the embedded table with the front-end build on disk. The first group compresses its own
 * contents, so expected keys and bytes are known exactly. The second reads the build directory at
 * run time, so that directory must hold the same build the table was generated from.
 */
#include "lib/context/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "frontend_dist_dir.hpp"

namespace quillpane::assets {
namespace {

// Gives the encoder its worst-case output size plus some slack, then trims the string to the bytes
// really written, since the decoder must be handed the exact stream.
std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small table built like the generated one; owns the bytes its entries view.
class FakeTable {
 public:
  // Stores each key and compressed stream first and lets the entries view those stored strings.
  // The local vector may go away afterwards because Table copies the entries. The digest is left
  // empty, so these tables report no script hashes.
  FakeTable(std::vector<std::pair<std::string, std::string>> files) {
    std::vector<Asset> assets;
    for (auto& [key, content] : files) {
      const std::string& k = storage_.emplace_back(key);
      const std::string& c = storage_.emplace_back(brotli(content));
      assets.push_back({k, c, content.size(), ""});
    }
    table_.emplace(assets);
  }
  const Table& table() const { return *table_; }

 private:
  // A vector could move its strings when it grows and leave earlier views dangling; a deque does
  // not when appending. Share a FakeTable by reference, because a copy's entries would still view
  // the original's strings.
  std::deque<std::string> storage_;  // stable addresses
  std::optional<Table> table_;
};

// One table shared by several tests, with an entry for each fallback: "/docs.html" for the added
// extension and "/guide/index.html" for the directory page. The last key holds U+FFFD itself, so a
// replaced invalid byte has something to match.
const FakeTable& site() {
  static const FakeTable table({
      {"/index.html", "<!doctype html>page"},
      {"/assets/App-abc12345.js", "export default 1;"},
      {"/docs.html", "docs"},
      {"/guide/index.html", "guide"},
      {"/na\xC3\xAFve file.txt", "naive"},
      {"/\xEF\xBF\xBD.txt", "replacement"},
  });
  return table;
}

// Covers the trimming, the decoding and the order of the fallbacks. For "//", dropping the
// trailing slash leaves "/", dropping the leading one leaves nothing, and that means "index.html".
// For "/guide//" the remaining "guide/" matches no key, so the main page answers.
TEST(AssetLookup, ResolvesRequestPathsToKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"//", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},
      {"/assets/App-abc12345.js", "/assets/App-abc12345.js"},
      {"/assets/App-abc12345.js/", "/assets/App-abc12345.js"},  // one trailing "/" dropped
      {"/docs", "/docs.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/na%C3%AFve%20file.txt", "/na\xC3\xAFve file.txt"},
      {"/na%c3%afve%20file.txt", "/na\xC3\xAFve file.txt"},
      {"%2Fdocs", "/docs.html"},       // decoded before the leading "/" goes
      {"/%FF.txt", "/\xEF\xBF\xBD.txt"},  // invalid UTF-8 becomes U+FFFD
      {"/%zz", "/index.html"},          // malformed escape kept literally: unknown
      {"/assets/missing-00000000.js", "/index.html"},
      {"/some/window/route", "/index.html"},
      {"/guide//", "/index.html"},      // only one trailing "/" is dropped
  };
  for (const auto& [path, key] : cases) {
    auto resolved = site().table().resolve(path);
    ASSERT_TRUE(resolved.ok()) << path << ": " << resolved.error();
    EXPECT_EQ((*resolved)->key, key) << "path " << path;
  }
}

// Without "/index.html" the last fallback is gone and resolving can fail. The message shows the
// path after trimming and decoding, so "/a%20b" is reported as "a b".
TEST(AssetLookup, FailsWithThePathWhenEvenThePageIsMissing) {
  const FakeTable no_page({{"/assets/App-abc12345.js", "x"}, {"/docs.html", "docs"}});
  const std::pair<const char*, const char*> cases[] = {
      {"/", "asset not found: index.html"},
      {"/nothing/here/", "asset not found: nothing/here"},
      {"/a%20b", "asset not found: a b"},
  };
  for (const auto& [path, message] : cases) {
    auto resolved = no_page.table().resolve(path);
    ASSERT_FALSE(resolved.ok()) << path;
    EXPECT_EQ(resolved.error(), message);
  }
  // The other fallbacks still work without the main page.
  auto docs = no_page.table().resolve("/docs");
  ASSERT_TRUE(docs.ok());
  EXPECT_EQ((*docs)->key, "/docs.html");
}

TEST(AssetTable, FindsExactKeysInAnyInsertionOrder) {
  const FakeTable table({{"/b.js", "b"}, {"/a.js", "a"}, {"/c/d.css", "d"}});
  ASSERT_EQ(table.table().entries().size(), 3u);
  EXPECT_EQ(table.table().entries()[0].key, "/a.js");
  EXPECT_EQ(table.table().entries()[2].key, "/c/d.css");
  for (const char* key : {"/a.js", "/b.js", "/c/d.css"}) {
    ASSERT_NE(table.table().find(key), nullptr) << key;
    EXPECT_EQ(table.table().find(key)->key, key);
  }
  // Near misses for the binary search: "/b.j" stops at "/b.js", "/b.jss" stops at "/c/d.css", and
  // "a.js" sorts after every key and reaches the end.
  for (const char* key : {"a.js", "/", "/c", "/b.j", "/b.jss"}) {
    EXPECT_EQ(table.table().find(key), nullptr) << key;
  }
}

TEST(AssetServe, DecompressesAndAddsThePolicyToPagesOnly) {
  auto page = serve(site().table(), "/", "default-src 'self'");
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page->bytes, "<!doctype html>page");
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_EQ(page->content_security_policy, "default-src 'self'");

  auto script = serve(site().table(), "/assets/App-abc12345.js", "default-src 'self'");
  ASSERT_TRUE(script.ok()) << script.error();
  EXPECT_EQ(script->bytes, "export default 1;");
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_FALSE(script->content_security_policy.has_value());

  // The txt extension is not in the type list, so the generic binary type is expected.
  auto other = serve(site().table(), "/na%C3%AFve%20file.txt", "p");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->content_type, "application/octet-stream");
  EXPECT_FALSE(other->content_security_policy.has_value());
}

// "hello" is 5 bytes. A stated size of 4 leaves the decoder too little room, and 6 decodes well
// but fails the size comparison. The last row cuts one byte off the stream, so it never completes.
TEST(AssetServe, ReportsCorruptOrMissizedData) {
  const std::string good = brotli("hello");
  const Asset cases[] = {
      {"/index.html", "not brotli at all", 5, ""},
      {"/index.html", good, 4, ""},  // table says fewer bytes than the stream holds
      {"/index.html", good, 6, ""},  // or more
      {"/index.html", std::string_view(good).substr(0, good.size() - 1), 5, ""},
  };
  for (const Asset& asset : cases) {
    auto served = serve(Table({&asset, 1}), "/", "p");
    ASSERT_FALSE(served.ok());
    EXPECT_EQ(served.error(), "failed to decompress asset: /index.html");
  }
}

// Includes an upper-case extension, a name without a dot, and a directory whose dot must not be
// taken for the file's extension.
TEST(AssetContentType, FollowsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-AbC_-123.js", "text/javascript"},
      {"/assets/worker.mjs", "text/javascript"},
      {"/assets/index-x.css", "text/css"},
      {"/icon.svg", "image/svg+xml"},
      {"/icon.png", "image/png"},
      {"/ICON.PNG", "image/png"},
      {"/assets/codicon-x.ttf", "font/ttf"},
      {"/assets/font.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/assets/mod.wasm", "application/wasm"},
      {"/assets/file.bin", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.js/README", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(content_type(key), type) << key;
}

// The compiled-in table against the front-end build it was made from.

std::string read_dist_file(std::string_view key) {
  // The key's leading slash is cut off because joining an absolute path would discard the build
  // directory.
  const std::filesystem::path path =
      std::filesystem::path(QUILLPANE_FRONTEND_DIST_DIR) / std::string(key.substr(1));
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened records a failure and yields an empty string; the fatal ASSERT
  // form cannot be used in a function that returns a value.
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, MatchTheFrontEndBuild) {
  ASSERT_NE(find("/index.html"), nullptr);
  ASSERT_NE(find("/icon.svg"), nullptr);
  ASSERT_NE(find("/icon.png"), nullptr);

  std::size_t files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(QUILLPANE_FRONTEND_DIST_DIR)) {
    if (entry.is_regular_file()) ++files;
  }
  // Equal counts, together with the byte comparison of each entry below, show that no build file
  // was left out as long as keys are unique.
  EXPECT_EQ(entries().size(), files);

  // Names under "/assets/" need a dash and eight characters before the extension, as in
  // "App-abc12345.js". A new file type there fails until the pattern lists its extension.
  const std::regex hashed_name(R"(^/assets/[^/]+-[A-Za-z0-9_-]{8}\.(js|css|ttf)$)");
  std::size_t scripts = 0;
  for (const Asset& asset : entries()) {
    auto bytes = decompress(asset);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(*bytes, read_dist_file(asset.key)) << asset.key;

    const bool is_script = asset.key.ends_with(".js");
    EXPECT_EQ(!asset.sha256_base64.empty(), is_script) << asset.key;
    if (is_script) {
      ++scripts;
      // The digest is computed over the decompressed bytes, because the browser hashes the script
      // it receives. Policy hashes use standard Base64, and the 32 digest bytes give 44 characters
      // plus the terminator.
      unsigned char digest[crypto_hash_sha256_BYTES];
      crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes->data()),
                         bytes->size());
      char base64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
      sodium_bin2base64(base64, sizeof base64, digest, sizeof digest,
                        sodium_base64_VARIANT_ORIGINAL);
      EXPECT_EQ(asset.sha256_base64, base64) << asset.key;
    }
    if (asset.key.starts_with("/assets/")) {
      EXPECT_TRUE(std::regex_match(std::string(asset.key), hashed_name)) << asset.key;
    }
  }
  // Guards against a build without scripts, for which the hash checks above would pass without
  // testing anything.
  EXPECT_GT(scripts, 0u);
  EXPECT_EQ(script_hashes().size(), scripts);
}

// Follows a page load: several paths must give the main page with its policy, and the script named
// in that page must then be served from the table, without a policy.
TEST(EmbeddedAssets, ServeThePageAndItsEntryScript) {
  for (const char* path : {"/", "", "/index.html", "/no/such/route"}) {
    auto page = serve(path, "the-policy");
    ASSERT_TRUE(page.ok()) << path << ": " << page.error();
    EXPECT_EQ(page->bytes, read_dist_file("/index.html"));
    EXPECT_EQ(page->content_type, "text/html");
    EXPECT_EQ(page->content_security_policy, "the-policy");
  }

  // The policy allows only hashed script files: the page must not carry
  // inline scripts, and its entry module must be in the table.
  const std::string html = read_dist_file("/index.html");
  const std::regex script_tag(R"(<script\b[^>]*>)");
  // The custom delimiter is needed because the pattern contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  const std::regex entry(R"re(<script type="module" crossorigin src="(/assets/[^"]+\.js)">)re");
  std::size_t tags = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), script_tag);
       it != std::sregex_iterator(); ++it) {
    ++tags;
    // The space before src keeps an attribute such as data-src from counting.
    EXPECT_NE(it->str().find(" src=\""), std::string::npos) << "inline script: " << it->str();
  }
  EXPECT_EQ(tags, 1u);
  // The match points into html, so that string must stay alive and unchanged while the match is
  // used.
  std::smatch match;
  ASSERT_TRUE(std::regex_search(html, match, entry)) << html;

  auto script = serve(match[1].str(), "the-policy");
  ASSERT_TRUE(script.ok()) << script.error();
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_EQ(script->bytes, read_dist_file(match[1].str()));
  EXPECT_FALSE(script->content_security_policy.has_value());
}

}  // namespace
}  // namespace quillpane::assets
