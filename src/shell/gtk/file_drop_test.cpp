/*
 * Feeds literal URI lists to the parser and compares the notices' serialized text, so neither a
 * window nor a real drag is involved.
 */
#include "shell/gtk/file_drop.hpp"

#include <gtest/gtest.h>

namespace quillpane::shell::gtk {
namespace {

TEST(FileDropPaths, TakesLocalFilesOfAUriListInOrder) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> paths;
  };
  // The NUL case passes its length because a string built from the literal alone would stop before
  // the NUL: 9 characters of URI, CRLF and the NUL make 12. An empty paths list means that nothing
  // was accepted, not an error.
  const std::vector<Case> cases = {
      {"CRLF lines, percent-encoding decoded",
       "file:///tmp/a%20b.txt\r\nfile:///home/u/it's%20here\r\n",
       {"/tmp/a b.txt", "/home/u/it's here"}},
      {"last line without an end", "file:///one\nfile:///two", {"/one", "/two"}},
      {"comments, blank lines and other schemes skipped",
       "# dragged from a browser\r\n\r\nhttps://example.com/x\r\nfile:///kept\r\nmailto:a@b\r\n",
       {"/kept"}},
      {"localhost counts as this host, other hosts do not",
       "file://localhost/etc/hosts\r\nfile://elsewhere/etc/passwd\r\n",
       {"/etc/hosts"}},
      {"a terminating NUL of the selection is ignored", std::string("file:///z\r\n\0", 12), {"/z"}},
      {"control characters survive decoding (the page refuses them)", "file:///tmp/x%0Arm%20-rf", {"/tmp/x\nrm -rf"}},
      {"not a URI list", "just some text", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(paths_from_uri_list(c.list), c.paths) << c.name;
}

TEST(FileDropNotices, HaveTheShapeThePageReads) {
  // The comparison is on exact text: nlohmann::json keeps object keys sorted, so type comes last
  // however the notice was assembled.
  EXPECT_EQ(drop_enter_notice({"/a", "/b c"}, 10, 20).dump(),
            R"({"paths":["/a","/b c"],"position":{"x":10,"y":20},"type":"enter"})");
  EXPECT_EQ(drop_over_notice(3, 4).dump(), R"({"position":{"x":3,"y":4},"type":"over"})");
  EXPECT_EQ(drop_notice({"/a"}, 5, 6).dump(), R"({"paths":["/a"],"position":{"x":5,"y":6},"type":"drop"})");
  EXPECT_EQ(drop_leave_notice().dump(), R"({"type":"leave"})");
}

}  // namespace
}  // namespace quillpane::shell::gtk
