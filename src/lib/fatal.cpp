/*
 * Reports through both channels, then leaves by std::_Exit, which skips destructors and atexit
 * handlers; hence the explicit flush.
 */
#include "lib/fatal.hpp"

#include <cstdio>
#include <cstdlib>

#include "lib/logging.hpp"

namespace quillpane {

void fatal(const std::string& message) {
  logging::get("quillpane_lib")->error("{}", message);
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace quillpane
