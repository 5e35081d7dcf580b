/*
 * Feeds status and body pairs to read_check_answer and checks the three possible outcomes: an
 * error, no update, or a release with the expected download. No network is involved, as the
 * answers are literals.
 */
#include "updater/release.hpp"

#include <gtest/gtest.h>

#include "updater/updater.hpp"

namespace quillpane::updater {
namespace {

// An empty url together with an empty error means the call must succeed and offer nothing.
struct CheckCase {
  const char* name;
  long status;
  const char* body;
  const char* url;    // expected download, "" for no update
  const char* error;  // expected error, "" for none
};

TEST(Release, AnswersOfTheUpdateService) {
  // The bundle case lists the bare key first, so order in the text cannot explain the choice.
  // parse_release accepts any string as a version, so refusing "next" is up to read_check_answer.
  // The same-version and older cases carry a full download, which leaves the version as the sole
  // reason for no update. "v1.2.3-rc.1" adds a leading v and a pre-release, which ranks below
  // 1.2.3.
  const CheckCase cases[] = {
      {"no update", 204, "", "", ""},
      {"direct url", 200, R"({"version":"1.2.4","url":"https://x/direct.tar.gz","signature":"c2ln"})",
       "https://x/direct.tar.gz", ""},
      {"platform with bundle type first", 200,
       R"({"version":"1.2.4","platforms":{"linux-x86_64":{"url":"https://x/bare","signature":"c2ln"},
          "linux-x86_64-tar.gz":{"url":"https://x/bundle","signature":"c2ln"}}})",
       "https://x/bundle", ""},
      {"bare platform key", 200,
       R"({"version":"1.2.4","notes":"n","pub_date":"2026-12-01T00:00:00Z",
          "platforms":{"darwin-aarch64":{"url":"https://x/mac","signature":"c2ln"},
                       "linux-x86_64":{"url":"https://x/bare","signature":"c2ln"}}})",
       "https://x/bare", ""},
      {"missing platform entry", 200,
       R"({"version":"1.2.4","platforms":{"darwin-aarch64":{"url":"https://x/mac","signature":"c2ln"}}})", "",
       "The platform linux-x86_64 was not found in the release's platforms"},
      {"entry without signature", 200, R"({"version":"1.2.4","platforms":{"linux-x86_64":{"url":"https://x/bare"}}})",
       "", "The release's download for linux-x86_64 names no url or no signature"},
      {"bad JSON", 200, "{\"version\": ", "", kNoValidRelease},
      {"no version", 200, R"({"url":"https://x/a","signature":"c2ln"})", "", kNoValidRelease},
      {"version not semantic", 200, R"({"version":"next","url":"https://x/a","signature":"c2ln"})", "",
       kNoValidRelease},
      {"server error", 500, "oops", "", kNoValidRelease},
      {"same version", 200, R"({"version":"1.2.3","url":"https://x/a","signature":"c2ln"})", "", ""},
      {"older version", 200, R"({"version":"v1.2.3-rc.1","url":"https://x/a","signature":"c2ln"})", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the running version, against which the offered ones are compared.
    auto answer = read_check_answer(c.status, c.body, "1.2.3");
    if (*c.error) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.error);
      // A failed answer holds no value, so the checks below must not touch it.
      continue;
    }
    ASSERT_TRUE(answer) << answer.error();
    // Ties the table's convention to the result: a release must be present exactly when the case
    // names a url.
    EXPECT_EQ(answer->has_value(), *c.url != '\0');
    if (answer->has_value()) {
      EXPECT_EQ((*answer)->url, c.url);
      EXPECT_EQ((*answer)->version.substr(0, 5), "1.2.4");
    }
  }
}

}  // namespace
}  // namespace quillpane::updater
