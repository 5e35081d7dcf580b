/*
 * Decides from file names alone, without opening a device.
 */
#include "shell/gtk/gpu_device.hpp"

#include <system_error>

namespace quillpane::shell::gtk {

bool gpu_device_present(const std::filesystem::path& dev) {
  std::error_code error;
  if (std::filesystem::exists(dev / "nvidiactl", error)) return true;
  // A missing or unreadable folder sets error, which ends the loop without an exception.
  for (std::filesystem::directory_iterator it(dev / "dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD")) return true;
  return false;
}

}  // namespace quillpane::shell::gtk
