/*
 * Turns version text into numbers and prerelease identifiers, and orders two parsed versions by
 * precedence. parse_version cuts off the prefix and the build part, splits the rest at its first
 * dash and checks both sides with the helpers above it. compare relies on those checks: numeric
 * identifiers are kept as digits without leading zeros, so they can be ordered without being
 * converted.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace quillpane::updater {
namespace {

bool is_number(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool read_number(std::string_view s, unsigned long& out) {
  // "0" passes and "01" does not. A number too large for unsigned long makes from_chars report an
  // error, so it is refused and does not wrap.
  if (!is_number(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = s.find(by, start);
    // Empty parts are kept so that callers can refuse them: "a..b" gives "a", "" and "b", and an
    // empty text gives one empty part.
    parts.push_back(s.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool valid_identifier(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool na = is_number(a), nb = is_number(b);
  if (na && nb) {
    // Without leading zeros the longer number is the larger: "11" follows "2", though text order
    // says otherwise. Numbers of any length compare this way without overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers come first
  return a.compare(b);
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  const auto fail = [&] { return err("Not a semantic version: " + std::string(text)); };
  std::string_view s = text;
  if (s.starts_with('v')) s.remove_prefix(1);
  // The build part goes first because it may hold a dash: "1.2.3+a-b" would otherwise seem to have
  // a prerelease. Without a "+", find gives npos and the text stays whole.
  s = s.substr(0, s.find('+'));
  Version v;
  std::string_view core = s;
  // Later dashes belong to the identifiers: "1.0.0-a-b" has the single identifier "a-b".
  if (const auto dash = s.find('-'); dash != std::string_view::npos) {
    core = s.substr(0, dash);
    for (auto id : split(s.substr(dash + 1), '.')) {
      if (!valid_identifier(id) || (is_number(id) && id.size() > 1 && id[0] == '0')) return fail();
      v.prerelease.emplace_back(id);
    }
  }
  const auto parts = split(core, '.');
  if (parts.size() != 3 || !read_number(parts[0], v.major) || !read_number(parts[1], v.minor) ||
      !read_number(parts[2], v.patch))
    return fail();
  return v;
}

int compare(const Version& a, const Version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // A release follows its own prereleases, so 1.0.0 comes after 1.0.0-rc.1.
  if (a.prerelease.empty() || b.prerelease.empty())
    return a.prerelease.empty() == b.prerelease.empty() ? 0 : (a.prerelease.empty() ? 1 : -1);
  const size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (size_t i = 0; i < n; ++i)
    if (int c = compare_identifiers(a.prerelease[i], b.prerelease[i]); c != 0) return c < 0 ? -1 : 1;
  // When the shared identifiers are equal, the shorter list comes first: alpha precedes alpha.1.
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace quillpane::updater
