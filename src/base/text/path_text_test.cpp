/*
 * Puts each path through parent_folder, last_component and extension together, so that a row shows
 * how the three answers relate, and then checks join_path on its own table. Much of the first
 * table concerns the difference between no answer and an empty one.
 */
#include "base/text/path_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillpane::text {
namespace {

using Opt = std::optional<std::string>;

// Copies the view into an owned string so that it compares with the table. An absent value stays
// nullopt, while a present but empty view becomes an empty string, so the two never compare equal.
Opt owned(std::optional<std::string_view> v) { return v ? Opt(std::string(*v)) : std::nullopt; }

TEST(PathText, ParentLastComponentAndExtension) {
  struct Case {
    std::string path;
    Opt parent;
    Opt name;
    Opt ext;
  };
  // For "/a/./b" the last component begins at 5, leaving "/a/./"; the parent then loses "/", "."
  // and "/" in turn and ends as "/a". In "a/.." the ".." counts as a component, so the parent is
  // "a", yet it is no name and gives no extension.
  const Case cases[] = {
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"/", std::nullopt, std::nullopt, std::nullopt},
      {"//", std::nullopt, std::nullopt, std::nullopt},
      {"/a", "/", "a", std::nullopt},
      {"/a/b", "/a", "b", std::nullopt},
      {"/a/b/", "/a", "b", std::nullopt},
      {"/a/b//", "/a", "b", std::nullopt},
      {"/a//b", "/a", "b", std::nullopt},
      {"/a/./b", "/a", "b", std::nullopt},
      {"/a/b/.", "/a", "b", std::nullopt},
      {"//a", "/", "a", std::nullopt},
      {"a", "", "a", std::nullopt},
      {"a/", "", "a", std::nullopt},
      {"./a", ".", "a", std::nullopt},
      {".", "", std::nullopt, std::nullopt},
      {"..", "", std::nullopt, std::nullopt},
      {"a/..", "a", std::nullopt, std::nullopt},
      {"/repo/src/main.rs", "/repo/src", "main.rs", "rs"},
      {"a/archive.tar.gz", "a", "archive.tar.gz", "gz"},
      {"a/.bashrc", "a", ".bashrc", std::nullopt},
      {"a/.config.json", "a", ".config.json", "json"},
      {"a/..b", "a", "..b", "b"},
      {"a/name.", "a", "name.", ""},
      {"a.d/file", "a.d", "file", std::nullopt},
      {"Doc.MD", "", "Doc.MD", "MD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(owned(parent_folder(c.path)), c.parent) << "parent of " << c.path;
    EXPECT_EQ(owned(last_component(c.path)), c.name) << "name of " << c.path;
    // Here "a/name." must give an empty extension and "a/.bashrc" none at all.
    EXPECT_EQ(owned(extension(c.path)), c.ext) << "extension of " << c.path;
  }
}

TEST(PathText, JoinAddsOneSeparatorAndAbsolutePartsReplace) {
  struct Case {
    std::string base, part, joined;
  };
  // An empty part still gets the separator, so "/a" and "" give "/a/"; an empty base gets none,
  // since that would turn the relative "b" into "/b".
  const Case cases[] = {
      {"/a", "b", "/a/b"},     {"/a/", "b", "/a/b"},   {"", "b", "b"},
      {"/", ".worktrees", "/.worktrees"},              {"/a", "/b", "/b"},
      {"/a", "", "/a/"},       {"a", "b/c", "a/b/c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(join_path(c.base, c.part), c.joined) << c.base << " + " << c.part;
  }
}

}  // namespace
}  // namespace quillpane::text
