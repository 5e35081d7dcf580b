#pragma once
// The page bridge (bridge.js), embedded at build time.
#include <string_view>

namespace quillpane::shell::gtk {

extern const std::string_view kBridgeScript;

}  // namespace quillpane::shell::gtk
