/*
 * Turns a file path into a highlighting id by taking its extension and scanning a fixed table for
 * an equal entry, with "plaintext" when there is none.
 */
#include "gitdiff/language.hpp"

#include <array>
#include <utility>

#include "base/text/path_text.hpp"

namespace quillpane::gitdiff {

namespace {

// The size must match the number of pairs. One pair too many doesn't compile, while one too few
// leaves a blank pair at the end, which would answer an empty extension with an empty id.
constexpr std::array<std::pair<std::string_view, std::string_view>, 51> kExtensions = {{
    {"ts", "typescript"}, {"tsx", "typescript"},
    {"js", "javascript"}, {"jsx", "javascript"}, {"mjs", "javascript"}, {"cjs", "javascript"},
    {"py", "python"},
    {"rb", "ruby"},
    {"go", "go"},
    {"rs", "rust"},
    {"c", "c"}, {"h", "c"},
    {"cpp", "cpp"}, {"cc", "cpp"}, {"cxx", "cpp"}, {"hpp", "cpp"},
    {"cs", "csharp"},
    {"java", "java"},
    {"kt", "kotlin"}, {"kts", "kotlin"},
    {"swift", "swift"},
    {"md", "markdown"}, {"markdown", "markdown"},
    {"html", "html"}, {"htm", "html"},
    {"css", "css"},
    {"scss", "scss"}, {"sass", "scss"},
    {"json", "json"},
    {"yaml", "yaml"}, {"yml", "yaml"},
    {"toml", "toml"},
    {"xml", "xml"},
    {"sql", "sql"},
    {"sh", "shell"}, {"bash", "shell"}, {"zsh", "shell"},
    {"vue", "vue"},
    {"php", "php"},
    {"lua", "lua"},
    {"zig", "zig"},
    {"ex", "elixir"}, {"exs", "elixir"},
    {"erl", "erlang"},
    {"hs", "haskell"},
    {"ml", "ocaml"}, {"mli", "ocaml"},
    {"astro", "astro"},
    {"svelte", "svelte"},
    {"dart", "dart"},
    {"r", "r"},
}};

}  // namespace

// Nothing folds the case, so "a.r" gives "r" while "a.R" matches no entry and ends as "plaintext".
std::string infer_language(std::string_view file_path) {
  const auto extension = text::extension(file_path);
  if (extension) {
    for (const auto& [ext, id] : kExtensions)
      if (ext == *extension) return std::string(id);
  }
  return "plaintext";
}

}  // namespace quillpane::gitdiff
