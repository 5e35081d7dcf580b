#pragma once
#include <functional>
#include <string>

namespace quillpane {

// Ends the process after a start-up step that must not fail: the message goes
// to the log and to standard error, to the notifier when one is set and the
// call comes from the thread that set it, and the process exits with status 101
// (after the notifier returned: other threads' fatal errors meanwhile wait).
[[noreturn]] void fatal(const std::string& message);

// How a desktop user learns of a fatal error (a dialog); set by the start-up
// of the real application only, so that tests never wait on one.
void set_fatal_notifier(std::function<void(const std::string&)> notifier);

}  // namespace quillpane
