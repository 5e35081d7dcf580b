/*
 * Runs asset_file_path over tables of raw request paths, one for paths that decode to an absolute
 * file and one for paths that are refused. Refusals are compared by their whole error text, so
 * rewording a message in asset_file_path fails here.
 */
#include "shell/gtk/asset_path.hpp"

#include <gtest/gtest.h>

namespace quillpane::shell::gtk {
namespace {

TEST(AssetFilePath, DecodesTheEncodedAbsolutePath) {
  struct Case {
    const char* request_path;
    const char* file;
  };
  // One leading "/" is dropped before decoding, so "/%2Ftmp%2Fx.png" becomes "%2Ftmp%2Fx.png" and
  // then "/tmp/x.png".
  const Case cases[] = {
      {"/%2Ftmp%2Fx.png", "/tmp/x.png"},
      {"/%2Fhome%2Fa%20b%2Fnote%20%C3%A9.png", "/home/a b/note \xC3\xA9.png"},
      {"//tmp/plain.txt", "/tmp/plain.txt"},  // slashes left unencoded still work
      {"/%2Ftmp%2F100%25.txt", "/tmp/100%.txt"},
  };
  for (const auto& c : cases) {
    auto path = asset_file_path(c.request_path);
    ASSERT_TRUE(path.ok()) << c.request_path << ": " << path.error();
    EXPECT_EQ(*path, c.file) << c.request_path;
  }
}

TEST(AssetFilePath, RefusesUndecodableAndRelativePaths) {
  struct Case {
    const char* request_path;
    const char* error;
  };
  // "/tmp%2Fx" loses its only plain slash and decodes to the relative "tmp/x". "/" leaves an empty
  // path, so its message ends after the colon.
  const Case cases[] = {
      {"/%2Ftmp%2Fx%zz", "asset protocol path \"%2Ftmp%2Fx%zz\" is not valid: invalid percent-encoding"},
      {"/%2Ftmp%00x", "asset protocol path \"%2Ftmp%00x\" is not valid: invalid percent-encoding"},
      {"/%2Ftmp%2", "asset protocol path \"%2Ftmp%2\" is not valid: invalid percent-encoding"},
      {"/tmp%2Fx", "asset protocol not configured to allow the path: tmp/x"},
      {"/", "asset protocol not configured to allow the path: "},
  };
  for (const auto& c : cases) {
    auto path = asset_file_path(c.request_path);
    ASSERT_FALSE(path.ok()) << c.request_path;
    EXPECT_EQ(path.error(), c.error);
  }
}

}  // namespace
}  // namespace quillpane::shell::gtk
