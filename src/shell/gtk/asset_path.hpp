#pragma once
// The file path named by a local-file URL: "asset://localhost/" followed by
// the absolute path percent-encoded as one URL component.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillpane::shell::gtk {

// `request_path` is the URL's path as the web view reports it, still
// percent-encoded, with its leading "/".
Result<std::string> asset_file_path(std::string_view request_path);

}  // namespace quillpane::shell::gtk
