/*
 * Cuts a path at each "/" into views and answers prefix questions by comparing two such component
 * lists. Apart from the root "/", which is a literal, the views point into the caller's text and
 * must not outlive it.
 */
#include "base/text/path_components.hpp"

#include <algorithm>

namespace quillpane::text {

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') out.push_back("/");
  size_t start = 0;
  // The bound is inclusive: "a/" yields one last empty part at 2, which is dropped, and start then
  // becomes 3 and ends the loop.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    // "." counts only as a relative path's first component.
    if (!part.empty() && (part != "." || (start == 0 && out.empty()))) out.push_back(part);
    start = end + 1;
  }
  return out;
}

bool path_starts_with(std::string_view path, std::string_view base) {
  const auto whole = path_components(path);
  const auto prefix = path_components(base);
  // The size test comes first because std::equal reads as many components from whole as prefix
  // has. An empty base has no components, so it matches every path.
  return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

}  // namespace quillpane::text
