#pragma once
// Path pieces worked out on the path text itself, by component: repeated "/"
// count as one, a trailing "/" and inner "." components are ignored.
#include <optional>
#include <string>
#include <string_view>

namespace quillpane::text {

// The path without its last component, as a prefix of `path`: "/a/b/" gives
// "/a", "a" gives "" (present but empty), "/" and "" have none.
std::optional<std::string_view> parent_folder(std::string_view path);

// The last component when it is a name: "/a/b/" gives "b"; "/", "", "." and a
// path ending in ".." have none.
std::optional<std::string_view> last_component(std::string_view path);

// The extension of the last component: the text after its last ".". A name
// without ".", a name whose only "." is its first character and ".." have none;
// "a." has the empty extension.
std::optional<std::string_view> extension(std::string_view path);

// `base` followed by `part`, with one "/" between them unless `base` is empty
// or already ends with "/"; an absolute `part` replaces `base`.
std::string join_path(std::string_view base, std::string_view part);

}  // namespace quillpane::text
