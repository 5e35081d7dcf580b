#include "base/text/path_text.hpp"

namespace quillpane::text {

namespace {

struct Component {
  std::string_view text;
  std::size_t begin = 0;  // offset in the path
};

bool ignorable(std::string_view component, std::size_t begin) {
  // "." counts only as the path's first component ("./a"); empty ones never.
  return component.empty() || (component == "." && begin != 0);
}

// The last component that counts, if any besides a leading root.
std::optional<Component> last(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0) {
    const auto slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    const auto component = path.substr(begin, end - begin);
    if (!ignorable(component, begin)) return Component{component, begin};
    if (slash == std::string_view::npos) break;
    end = slash;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> parent_folder(std::string_view path) {
  const auto component = last(path);
  if (!component) return std::nullopt;
  auto parent = path.substr(0, component->begin);
  // Drop the separators and ignorable components that end the parent, but
  // keep a leading root "/".
  for (;;) {
    if (parent.size() > 1 && parent.back() == '/') {
      parent.remove_suffix(1);
      continue;
    }
    if (parent.ends_with("/.")) {
      parent.remove_suffix(1);
      continue;
    }
    break;
  }
  return parent;
}

std::optional<std::string_view> last_component(std::string_view path) {
  const auto component = last(path);
  if (!component || component->text == "." || component->text == "..") return std::nullopt;
  return component->text;
}

std::optional<std::string_view> extension(std::string_view path) {
  const auto name = last_component(path);
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

std::string join_path(std::string_view base, std::string_view part) {
  if (!part.empty() && part.front() == '/') return std::string(part);
  std::string out(base);
  if (!out.empty() && out.back() != '/') out += '/';
  out += part;
  return out;
}

}  // namespace quillpane::text
