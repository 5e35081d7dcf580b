#pragma once
// Whether the machine has a device WebKit's GL could draw on; asked before the
// display opens, so that a machine without one does not load a GL driver only
// to learn that it rasterizes in software.
#include <filesystem>

namespace quillpane::shell::gtk {

// A render node under <dev>/dri, or the proprietary NVIDIA driver's device
// (its older releases make no render node). Without either, every GL on the
// machine is a software rasterizer.
bool gpu_device_present(const std::filesystem::path& dev = "/dev");

}  // namespace quillpane::shell::gtk
