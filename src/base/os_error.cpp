/*
 * Takes the message from the standard library's generic error category.
 */
#include "base/os_error.hpp"

#include <system_error>

namespace quillpane {

std::string os_error(int code) { return std::generic_category().message(code); }

}  // namespace quillpane
