#pragma once
#include <string>

namespace quillpane {

// Ends the process after a start-up step that must not fail: the message goes
// to the log and to standard error, and the process exits with status 101.
[[noreturn]] void fatal(const std::string& message);

}  // namespace quillpane
