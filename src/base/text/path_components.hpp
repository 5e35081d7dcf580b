#pragma once
// Comparing paths by whole components, as written: repeated "/" and inner "."
// components do not count; ".." and links are not resolved.
#include <string_view>
#include <vector>

namespace quillpane::text {

// The components of `path`; an absolute path starts with "/".
std::vector<std::string_view> path_components(std::string_view path);

// True when `base`'s components begin `path`'s: "/home/u" holds "/home/u"
// and "/home/u/x", not "/home/user".
bool path_starts_with(std::string_view path, std::string_view base);

}  // namespace quillpane::text
