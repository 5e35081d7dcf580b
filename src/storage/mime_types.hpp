#pragma once
// File extensions for the MIME types a pasted attachment may carry.
#include <string>
#include <string_view>

namespace quillpane::storage {

// The extension (no dot) of an exactly matching, case-sensitive MIME type;
// "bin" for any other text, parameters and the empty text included.
std::string mime_type_to_ext(std::string_view mime_type);

}  // namespace quillpane::storage
