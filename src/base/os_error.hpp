#pragma once
// The text of an errno value, safe to call from any thread.
#include <string>

namespace quillpane {

std::string os_error(int code);

}  // namespace quillpane
