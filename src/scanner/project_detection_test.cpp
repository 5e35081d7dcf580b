/*
 * Builds small folder trees on disk and checks which project type detection reads from them, then
 * how check_path reports the same kind of folder. The table covers the path where the folder can
 * be listed; a separate test passes an empty listing to force lookups by name. Links get their own
 * cases, because a listed name counts as a marker only when its target exists.
 */
#include "scanner/project_detection.hpp"

#include <gtest/gtest.h>

#include "scanner/path_info.hpp"
#include "scanner/test_tree.hpp"

namespace quillpane::scanner {
namespace {

using testing::TestTree;

// One folder to build and the detection it must give. An entry ending in "/" becomes a folder, any
// other an empty file, so only names can decide.
struct DetectionCase {
  std::string label;
  std::vector<std::string> entries;
  std::optional<Detection> expected;
};

// The position in PROJECT_MARKERS decides, not the order in which the folder lists its names. With
// deno.json (index 16) and package.json (index 0), a listing that gives deno.json first sets best
// to 16 and then lowers it to 0; in the other order best is already 0 and deno.json is no longer
// compared. Suffix rules apply only when no marker was found, and .git comes after them.
TEST(DetectProject, MarkersInPriorityOrderThenTheNameRules) {
  const DetectionCase cases[] = {
      {"nothing", {}, std::nullopt},
      {"node over git", {"package.json", ".git/"}, Detection{"package.json", "node"}},
      {"node over deno", {"deno.json", "package.json"}, Detection{"package.json", "node"}},
      {"rust", {"Cargo.toml", "README.md"}, Detection{"Cargo.toml", "rust"}},
      {"go", {"go.mod"}, Detection{"go.mod", "go"}},
      {"python", {"pyproject.toml"}, Detection{"pyproject.toml", "python"}},
      {"ruby", {"Gemfile"}, Detection{"Gemfile", "ruby"}},
      {"php", {"composer.json"}, Detection{"composer.json", "php"}},
      {"gradle before kts", {"build.gradle.kts", "build.gradle"}, Detection{"build.gradle", "java"}},
      {"kts", {"build.gradle.kts"}, Detection{"build.gradle.kts", "java"}},
      {"maven", {"pom.xml"}, Detection{"pom.xml", "java"}},
      {"swift package", {"Package.swift"}, Detection{"Package.swift", "swift"}},
      {"dart", {"pubspec.yaml"}, Detection{"pubspec.yaml", "dart"}},
      {"elixir", {"mix.exs"}, Detection{"mix.exs", "elixir"}},
      {"cpp", {"CMakeLists.txt"}, Detection{"CMakeLists.txt", "cpp"}},
      {"zig", {"build.zig"}, Detection{"build.zig", "zig"}},
      {"terraform", {"main.tf"}, Detection{"main.tf", "terraform"}},
      {"docker before deno", {"deno.json", "Dockerfile"}, Detection{"Dockerfile", "docker"}},
      {"deno", {"deno.json"}, Detection{"deno.json", "deno"}},
      {"deno jsonc", {"deno.jsonc"}, Detection{"deno.jsonc", "deno"}},
      {"marker folder counts", {"Cargo.toml/"}, Detection{"Cargo.toml", "rust"}},
      {"solution", {"App.sln"}, Detection{".csproj", "dotnet"}},
      {"csproj folder", {"App.csproj/"}, Detection{".csproj", "dotnet"}},
      {"bare suffix", {".sln"}, Detection{".csproj", "dotnet"}},
      {"dotnet before xcode", {"App.xcodeproj/", "App.sln"}, Detection{".csproj", "dotnet"}},
      {"xcode project", {"App.xcodeproj/"}, Detection{".xcodeproj", "swift"}},
      {"xcode workspace", {"App.xcworkspace/"}, Detection{".xcodeproj", "swift"}},
      {"marker beats solution", {"App.sln", "go.mod"}, Detection{"go.mod", "go"}},
      {"git last", {".git/", "notes.txt"}, Detection{".git", "generic"}},
      {"git file", {".git"}, Detection{".git", "generic"}},
      {"case matters", {"PACKAGE.JSON", "app.SLN"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new tree for each case, since all of them use the folder name "p" and leftovers would
    // change the next result.
    TestTree tree;
    tree.make("p", c.entries);
    EXPECT_EQ(detect_project(tree.path("p")), c.expected) << c.label;
  }
}

TEST(DetectProject, MarkersFollowLinks) {
  TestTree tree;
  tree.make("p", {}).make("elsewhere", {"Cargo.toml"});
  tree.link("/nonexistent/package.json", "p/package.json");  // dangling: absent
  tree.link(tree.path("elsewhere/Cargo.toml"), "p/Cargo.toml");
  // package.json would win with index 0, but its target is missing, so it leaves best alone and
  // Cargo.toml decides with index 1.
  EXPECT_EQ(detect_project(tree.path("p")), (Detection{"Cargo.toml", "rust"}));

  TestTree git_link;
  git_link.make("p", {});
  git_link.link("/nonexistent/.git", "p/.git");
  // The name is listed, yet the generic type also needs the link's target to exist.
  EXPECT_EQ(detect_project(git_link.path("p")), std::nullopt);
}

// Without a listing there are no names to test for a suffix, so App.sln goes unseen, while fixed
// marker names can still be looked up.
TEST(DetectProject, UnlistableFolderIsDetectedByMarkerNamesOnly) {
  TestTree tree;
  tree.make("p", {"App.sln", "main.tf"}).make("q", {"App.sln", ".git/"});
  // As for a folder with search permission only: no listing to read.
  EXPECT_EQ(detect_project(tree.path("p"), std::nullopt), (Detection{"main.tf", "terraform"}));
  // With a listing, App.sln would have made this folder "dotnet" before .git was considered.
  EXPECT_EQ(detect_project(tree.path("q"), std::nullopt), (Detection{".git", "generic"}));
}

// Opening the folder fails, so detection falls back to lookups by name, and these find nothing
// either.
TEST(DetectProject, MissingFolderHasNoType) {
  TestTree tree;
  EXPECT_EQ(detect_project(tree.path("nope")), std::nullopt);
}

TEST(CheckPath, FoldersFilesAndDanglingLinks) {
  TestTree tree;
  tree.make("proj", {"go.mod"}).make("plain", {"file.txt"});
  tree.link("/nonexistent/target", "dangling");
  tree.link(tree.path("proj"), "proj-link");

  auto info = check_path(tree.path("proj"));
  EXPECT_TRUE(info.exists);
  EXPECT_TRUE(info.is_directory);
  EXPECT_EQ(info.project_type, "go");
  EXPECT_EQ(info.marker_file, "go.mod");
  // Both the stat and the opening of the folder follow the link, so a link to a project reports
  // the project's type.
  EXPECT_EQ(check_path(tree.path("proj-link")).project_type, "go");

  info = check_path(tree.path("plain/file.txt"));
  EXPECT_TRUE(info.exists);
  EXPECT_FALSE(info.is_directory);
  EXPECT_EQ(info.project_type, std::nullopt);

  // A folder without markers is still a folder; only its project fields stay empty.
  info = check_path(tree.path("plain"));
  EXPECT_TRUE(info.is_directory);
  EXPECT_EQ(info.marker_file, std::nullopt);

  // A dangling link and a missing name look the same, because stat fails for both and the defaults
  // are returned.
  for (const auto& absent : {tree.path("dangling"), tree.path("missing")}) {
    info = check_path(absent);
    EXPECT_FALSE(info.exists);
    EXPECT_FALSE(info.is_directory);
  }
  // Comparing the dumped text also pins the key order, which ordered_json keeps as inserted, and
  // null for empty optionals.
  EXPECT_EQ(nlohmann::ordered_json(check_path(tree.path("proj"))).dump(),
            R"({"exists":true,"isDirectory":true,"projectType":"go","markerFile":"go.mod"})");
  EXPECT_EQ(nlohmann::ordered_json(check_path(tree.path("missing"))).dump(),
            R"({"exists":false,"isDirectory":false,"projectType":null,"markerFile":null})");
}

}  // namespace
}  // namespace quillpane::scanner
