/*
 * Finds an attachment's file extension by comparing its MIME type with a fixed table, falling back
 * to "bin".
 */
#include "storage/mime_types.hpp"

#include <array>
#include <utility>

namespace quillpane::storage {
namespace {

// The size must equal the number of rows. More rows do not compile, but fewer leave empty pairs at
// the end, and the empty MIME type would then match one and give an empty extension instead of
// "bin". Several types may share an extension, but each type stands here once, so the order does
// not matter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kExtensions = {{
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/gif", "gif"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
    {"application/pdf", "pdf"},
    {"text/plain", "txt"},
    {"text/csv", "csv"},
    {"text/html", "html"},
    {"text/css", "css"},
    {"text/xml", "xml"},
    {"application/xml", "xml"},
    {"application/json", "json"},
    {"text/javascript", "js"},
    {"application/javascript", "js"},
    {"application/zip", "zip"},
    {"application/gzip", "gz"},
    {"application/x-tar", "tar"},
    {"application/msword", "doc"},
    {"application/vnd.ms-excel", "xls"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
    {"video/mp4", "mp4"},
    {"audio/mpeg", "mp3"},
    {"audio/wav", "wav"},
}};

}  // namespace

std::string mime_type_to_ext(std::string_view mime_type) {
  for (const auto& [type, extension] : kExtensions)
    if (type == mime_type) return std::string(extension);
  return "bin";
}

}  // namespace quillpane::storage
