/*
 * Checks the folder scan on small trees built on disk for each test. Trees are written as lists of
 * relative paths in which a trailing "/" makes a folder, and the marker files in them decide which
 * project type is detected. The tests then walk the returned entries to check order, depth, links,
 * names and the project flags that travel from the children up to the root. The last one also
 * fixes the JSON form.
 */
#include "scanner/folder_scan.hpp"

#include <gtest/gtest.h>

#include "scanner/test_tree.hpp"

namespace quillpane::scanner {
namespace {

using testing::TestTree;

std::vector<std::string> child_names(const ScannedEntry& entry) {
  std::vector<std::string> names;
  for (const auto& child : entry.children) names.push_back(child.name);
  return names;
}

TEST(ScanRecursive, SortsByteWiseAndSkipsDependencyFolders) {
  TestTree tree;
  // "Build" and "pods" differ only in case from skipped names and must stay. In byte order "B"
  // (0x42) comes before "a" (0x61), and "a b" before "ab", because a space (0x20) is below "b"
  // (0x62).
  tree.make("root", {"b/", "B/", "a/", "ab/", "a b/", "file.txt", "Build/", "pods/"});
  for (const auto& skipped : SKIPPED_DIRS) tree.make("root", {std::string(skipped) + "/"});
  const auto entry = scan_recursive(tree.path("root"), 0, 4);
  EXPECT_EQ(child_names(entry),
            (std::vector<std::string>{"B", "Build", "a", "a b", "ab", "b", "pods"}));
  EXPECT_EQ(entry.path, tree.path("root"));
  EXPECT_EQ(entry.name, "root");
  EXPECT_EQ(entry.children[0].path, tree.path("root/B"));
}

TEST(ScanRecursive, DepthLimitsListingNotDetection) {
  TestTree tree;
  tree.make("r", {"l1/l2/l3/l4/l5/", "l1/l2/l3/l4/go.mod", "l1/l2/l3/l4/l5/Cargo.toml"});
  // The root is depth 0, so l4 is at depth 4. There depth < max_depth fails: its go.mod is still
  // detected, but l5 and its Cargo.toml are never visited.
  auto entry = scan_recursive(tree.path("r"), 0, 4);
  const ScannedEntry* node = &entry;
  for (int level = 1; level <= 4; ++level) {
    ASSERT_EQ(node->children.size(), 1u) << level;
    node = &node->children[0];
    EXPECT_TRUE(node->path.ends_with("/l" + std::to_string(level)));
  }
  EXPECT_EQ(node->project_type, "go");  // depth 4 is detected...
  EXPECT_TRUE(node->children.empty());  // ...but not listed
  EXPECT_TRUE(entry.has_project_descendants);

  const auto alone = scan_recursive(tree.path("r"), 0, 0);
  EXPECT_TRUE(alone.children.empty());
  // The flag is derived from scanned children only, so with a limit of 0 the go.mod further down
  // goes unnoticed.
  EXPECT_FALSE(alone.has_project_descendants);
}

TEST(ScanRecursive, VeryDeepTreesAreScannedToTheBottom) {
  TestTree tree;
  std::string chain;
  // 80 levels go past depth 64, where the scan stops opening folders through their parent's
  // descriptor and uses full paths. The limit of 100 leaves the end of the chain, not the depth,
  // to stop it.
  for (int level = 0; level < 80; ++level) chain += "n/";
  tree.make("r", {chain, chain + "go.mod"});
  const auto entry = scan_recursive(tree.path("r"), 0, 100);
  const ScannedEntry* node = &entry;
  int depth = 0;
  while (!node->children.empty()) {
    node = &node->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, 80);
  EXPECT_EQ(node->project_type, "go");
  // The chain ends in "/", which joined paths do not have, so the last character is cut off.
  EXPECT_EQ(node->path, tree.path("r/" + chain.substr(0, chain.size() - 1)));
  EXPECT_TRUE(entry.has_project_descendants);
}

TEST(ScanRecursive, GenericRepositoriesHoldingProjectsBecomeContainers) {
  TestTree tree;
  tree.make("mono", {".git/", "crate/Cargo.toml", "docs/"});
  tree.make("plain", {".git/", "docs/"});
  tree.make("nested", {".git/", "inner/.git/"});
  tree.make("deep", {".git/", "a/b/package.json"});

  const auto mono = scan_recursive(tree.path("mono"), 0, 4);
  EXPECT_EQ(mono.project_type, std::nullopt);
  EXPECT_EQ(mono.marker_file, std::nullopt);
  EXPECT_TRUE(mono.has_project_descendants);
  EXPECT_EQ(child_names(mono), (std::vector<std::string>{"crate", "docs"}));  // ".git" skipped
  EXPECT_EQ(mono.children[0].project_type, "rust");
  EXPECT_FALSE(mono.children[1].has_project_descendants);

  const auto plain = scan_recursive(tree.path("plain"), 0, 4);
  EXPECT_EQ(plain.project_type, "generic");
  EXPECT_EQ(plain.marker_file, ".git");

  const auto nested = scan_recursive(tree.path("nested"), 0, 4);
  // The inner repository has no project below it and stays "generic". That alone makes the outer
  // one a container, as children are finished before their parent is judged.
  EXPECT_EQ(nested.project_type, std::nullopt);
  EXPECT_EQ(nested.children[0].project_type, "generic");

  const auto deep = scan_recursive(tree.path("deep"), 0, 4);
  // package.json is two levels down; the root learns of it through the flag on "a", which has no
  // type of its own.
  EXPECT_EQ(deep.project_type, std::nullopt);
  EXPECT_TRUE(deep.children[0].has_project_descendants);  // "a" holds a project below it
  EXPECT_EQ(deep.children[0].project_type, std::nullopt);

  // Projects inside projects are scanned too, and a project stays one.
  tree.make("app", {"package.json", "server/go.mod"});
  const auto app = scan_recursive(tree.path("app"), 0, 4);
  // Only the "generic" type is cleared when projects lie below; "node" is kept beside the flag.
  EXPECT_EQ(app.project_type, "node");
  EXPECT_TRUE(app.has_project_descendants);
  EXPECT_EQ(app.children[0].project_type, "go");
}

TEST(ScanRecursive, LinksAreNeitherListedNorEnteredButTheRootMayBeOne) {
  TestTree tree;
  tree.make("real", {"inside/go.mod"});
  tree.link(tree.path("real/inside"), "real/link-to-inside");
  tree.link(tree.path("real"), "root-link");
  // The link is followed because it is the root. Name and child paths keep the link's spelling
  // instead of its target's, while link-to-inside is left out although it points to a folder.
  const auto entry = scan_recursive(tree.path("root-link"), 0, 4);
  EXPECT_EQ(entry.name, "root-link");
  EXPECT_EQ(child_names(entry), (std::vector<std::string>{"inside"}));
  EXPECT_EQ(entry.children[0].path, tree.path("root-link/inside"));
}

TEST(ScanRecursive, NamesThatAreNotUtf8AreShownWithReplacements) {
  TestTree tree;
  tree.make("r", {"ok/", std::string("bad\xff") + "/"});
  const auto entry = scan_recursive(tree.path("r"), 0, 1);
  ASSERT_EQ(entry.children.size(), 2u);
  // The bytes EF BF BD are U+FFFD, which takes the place of the lone FF. Sorting and opening use
  // the raw name; only the reported name and path are converted.
  EXPECT_EQ(entry.children[0].name, "bad\xEF\xBF\xBD");  // 'b' < 'o'
  EXPECT_EQ(entry.children[0].path, tree.path("r/bad\xEF\xBF\xBD"));
  EXPECT_EQ(entry.children[1].name, "ok");
}

TEST(ScanRecursive, RootNamesAndWireKeys) {
  TestTree tree;
  tree.make("r", {});
  // A trailing "/" does not change the name, while "/" itself has no last component and gives "".
  EXPECT_EQ(scan_recursive(tree.path("r") + "/", 0, 0).name, "r");
  EXPECT_EQ(scan_recursive("/", 0, 0).name, "");
  // Compares the whole text, so key order counts, and an absent type must appear as null instead
  // of being left out.
  EXPECT_EQ(nlohmann::ordered_json(scan_recursive(tree.path("r"), 0, 4)).dump(),
            R"({"path":")" + tree.path("r") +
                R"(","name":"r","projectType":null,"markerFile":null,"children":[],"hasProjectDescendants":false})");
}

}  // namespace
}  // namespace quillpane::scanner
