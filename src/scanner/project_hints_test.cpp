/*
 * Runs hint collection over fixture folders kept beside the source, and over trees built on the
 * spot for files that do not suit a fixture: a pipe, a device and a huge manifest. The comment
 * stripper and the JSON form are checked directly on strings. The expected values list scripts,
 * package manager and marker file, in that order.
 */
#include "scanner/project_hints.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "scanner/test_tree.hpp"

namespace quillpane::scanner {
namespace {

// Built from the path the compiler saw for this source file, so the fixtures must still be there
// when the test runs.
std::string fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "testdata" / "hints" / name).string();
}

using Strings = std::vector<std::string>;

TEST(CollectHints, PerProjectType) {
  struct Case {
    std::string folder;
    std::string type;
    ProjectHints expected;
  };
  // The order within scripts is part of each expectation. Sorting is by byte, so "Beta" and "Zed"
  // come before "alpha". The node-yarn folder is also read under other types, to show that the
  // type passed in decides and not the folder's contents.
  const Case cases[] = {
      // node: scripts sorted, the first lock file decides, the marker always package.json
      {"node-yarn", "node", {{"build", "dev", "test"}, "yarn", "package.json"}},
      {"node-pnpm-all", "node", {{"Beta", "Zed", "alpha"}, "pnpm", "package.json"}},
      {"node-bun-broken", "node", {{}, "bun", "package.json"}},
      {"node-bare", "node", {{}, std::nullopt, "package.json"}},
      // deno: line comments removed, strings with "//" kept; deno.json before deno.jsonc
      {"deno-comments", "deno", {{"check", "dev", "start"}, std::nullopt, "deno.json"}},
      {"deno-block", "deno", {{}, std::nullopt, "deno.json"}},
      {"deno-jsonc-trailing", "deno", {{}, std::nullopt, "deno.jsonc"}},
      {"deno-none", "deno", {{}, std::nullopt, std::nullopt}},
      // java
      {"java-gradle", "java", {{"gradlew"}, std::nullopt, "build.gradle.kts"}},
      {"java-maven", "java", {{"mvnw"}, std::nullopt, "pom.xml"}},
      {"java-pom-gradlew", "java", {{}, std::nullopt, "pom.xml"}},
      {"java-none", "java", {{}, std::nullopt, std::nullopt}},
      // entry files in their fixed order
      {"php", "php", {{"artisan", "bin/console"}, std::nullopt, std::nullopt}},
      {"ruby", "ruby", {{"bin/rails", "Procfile"}, std::nullopt, std::nullopt}},
      {"python", "python", {{"manage.py", "main.py"}, std::nullopt, std::nullopt}},
      {"python-main", "python", {{"main.py"}, std::nullopt, std::nullopt}},
      // other and mistyped types
      {"node-yarn", "rust", {}},
      {"node-yarn", "go", {}},
      {"node-yarn", "generic", {}},
      {"node-yarn", "Node", {}},
      {"missing-folder", "node", {{}, std::nullopt, "package.json"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(collect_hints(fixture(c.folder), c.type), c.expected) << c.folder << " as " << c.type;
}

// The marker is still reported for these files because it needs presence at most; only the scripts
// depend on reading.
TEST(CollectHints, ManifestsThatAreNotSmallRegularFilesAreNotRead) {
  testing::TestTree tree;
  tree.make("pipe", {}).make("device", {}).make("huge", {});
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(tree.path("pipe/package.json").c_str(), 0600), 0);
  // Reading the device never reaches an end of file.
  tree.link("/dev/zero", "device/deno.json");
  {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // file is resized.
    std::ofstream(tree.path("huge/package.json")) << R"({"scripts": {"x": ""}})";
    // 1 << 30 bytes is 1 GiB, far above the 8 MiB limit, though the manifest begins with a valid
    // object.
    std::filesystem::resize_file(tree.path("huge/package.json"), std::uintmax_t{1} << 30);
  }
  const ProjectHints none_node{{}, std::nullopt, "package.json"};
  EXPECT_EQ(collect_hints(tree.path("pipe"), "node"), none_node);
  EXPECT_EQ(collect_hints(tree.path("huge"), "node"), none_node);
  // The presence check follows the link to the device, so deno.json is named although it gives no
  // tasks.
  EXPECT_EQ(collect_hints(tree.path("device"), "deno"), (ProjectHints{{}, std::nullopt, "deno.json"}));
}

TEST(CollectHints, DenoLineCommentRule) {
  // Two quotes precede the first "//" and none the second, so both are cut; three precede the one
  // in the address, so it stays.
  EXPECT_EQ(strip_deno_line_comments("{\"a\": 1, // note\n// whole line\n\"u\": \"http://x\" }"),
            "{\"a\": 1, \n\n\"u\": \"http://x\" }");
  // Only the first "//" of a line counts; "\r" before "\n" goes.
  EXPECT_EQ(strip_deno_line_comments("\"a\" // one // two\r\nx"), "\"a\" \nx");
  // One quote stands before the first "//", and the search does not go on to the later one, so the
  // real comment stays too.
  EXPECT_EQ(strip_deno_line_comments("\"http://a\" // kept, odd quotes before the first"),
            "\"http://a\" // kept, odd quotes before the first");
  // Block comments are left alone; the final newline goes because newlines are only put between
  // lines.
  EXPECT_EQ(strip_deno_line_comments("/* block */ {}\n"), "/* block */ {}");
}

TEST(CollectHints, WireKeys) {
  EXPECT_EQ(nlohmann::ordered_json(ProjectHints{{"dev"}, "npm", "package.json"}).dump(),
            R"({"scripts":["dev"],"packageManager":"npm","markerFile":"package.json"})");
  // Empty scripts are written as an empty array, the two optionals as null.
  EXPECT_EQ(nlohmann::ordered_json(ProjectHints{}).dump(),
            R"({"scripts":[],"packageManager":null,"markerFile":null})");
}

}  // namespace
}  // namespace quillpane::scanner
