/*
 * Checks the URL rule directly and through http_get, without needing a server.
 */
#include "updater/http.hpp"

#include <gtest/gtest.h>

namespace quillpane::updater {
namespace {

TEST(Http, PlainHttpOnlyOnThisMachine) {
  const std::pair<const char*, bool> cases[] = {
      {"https://quillpane.ferroglen.app/api/update-check", true},
      {"http://localhost:4321/api/update-check", true},
      {"http://127.0.0.1:4321/x", true},
      {"http://[::1]:4321/x", true},
      {"http://quillpane.ferroglen.app/api/update-check", false},
      {"http://localhost.example.org/x", false},
      {"http://127.0.0.1.nip.io/x", false},
      {"ftp://localhost/x", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
  };
  for (auto [url, allowed] : cases) EXPECT_EQ(allowed_url(url), allowed) << url;
}

TEST(Http, RefusesPlainHttpElsewhereBeforeConnecting) {
  // The exact text matters: it comes from the check made before any handle is created, so the test
  // gives the same result offline.
  auto answer = http_get("http://example.org/api/update-check", {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Refused to connect to http://example.org/api/update-check: only https, or http on this machine");
}

}  // namespace
}  // namespace quillpane::updater
