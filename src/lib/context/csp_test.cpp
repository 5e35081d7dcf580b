/*
 * Compares the whole policy text for two script digests, then checks the script-src directive
 * alone for an empty list, so a changed source, order or separator has to be changed here too.
 */
#include "lib/context/csp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillpane::csp {
namespace {

TEST(CspPolicy, ListsTheSixDirectivesInOrderWithOneSourcePerScriptHash) {
  const std::vector<std::string_view> hashes = {
      "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=",
      "n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg=",
  };
  EXPECT_EQ(build(hashes),
            "default-src 'self'; "
            "script-src 'self' 'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=' "
            "'sha256-n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg='; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: asset: http://asset.localhost "
            "https://quillpane.ferroglen.app http://localhost:4321; "
            "connect-src ipc: app: https://quillpane.ferroglen.app https://api.github.com "
            "https://raw.githubusercontent.com http://localhost:4321; "
            "font-src 'self' data:");
}

TEST(CspPolicy, WithoutScriptsAllowsOnlySelfScripts) {
  // The braces give an empty span. The searched text runs on into style-src, which shows that
  // script-src ends right after 'self' with no stray space.
  const std::string text = build({});
  EXPECT_NE(text.find("; script-src 'self'; style-src"), std::string::npos) << text;
  EXPECT_EQ(text.find("sha256"), std::string::npos);
  EXPECT_EQ(text.find("unsafe-eval"), std::string::npos);
}

}  // namespace
}  // namespace quillpane::csp
