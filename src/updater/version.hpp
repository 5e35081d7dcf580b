#pragma once
// Semantic versions ("1.2.3", "1.3.0-beta.2+build.5") and their precedence,
// by which an offered release counts as newer than the running one.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quillpane::updater {

struct Version {
  unsigned long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// A leading "v" is allowed; build metadata ("+…") is ignored.
// Error: "Not a semantic version: {text}".
Result<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` precedes, equals or follows `b`.
int compare(const Version& a, const Version& b);

}  // namespace quillpane::updater
