/*
 * Checks MIME types from the table and near misses against the extension they yield.
 */
#include "storage/mime_types.hpp"

#include <gtest/gtest.h>

namespace quillpane::storage {
namespace {

TEST(MimeTypeToExt, OnlyExactTypesOfTheTableMatch) {
  // The last rows guard the exact comparison: another letter case, an added parameter, an unlisted
  // type and the empty text all give "bin".
  struct Case {
    const char* mime;
    const char* extension;
  } cases[] = {
      {"image/png", "png"},
      {"image/jpg", "jpg"},
      {"image/jpeg", "jpg"},
      {"image/svg+xml", "svg"},
      {"application/gzip", "gz"},
      {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
      {"audio/wav", "wav"},
      {"image/PNG", "bin"},
      {"image/png; charset=utf-8", "bin"},
      {"image/heic", "bin"},
      {"", "bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_to_ext(c.mime), c.extension) << c.mime;
}

}  // namespace
}  // namespace quillpane::storage
