#pragma once
// The syntax-highlighting language id of a file, from its extension.
#include <string>
#include <string_view>

namespace quillpane::gitdiff {

// One of the fixed ids of the extension table, or "plaintext". Extensions
// compare exactly and case-sensitively.
std::string infer_language(std::string_view file_path);

}  // namespace quillpane::gitdiff
