/*
 * Runs the check on a scratch folder filled with ordinary files, so the result does not depend on
 * the devices of the machine running the tests.
 */
#include "shell/gtk/gpu_device.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>

namespace quillpane::shell::gtk {
namespace {

namespace fs = std::filesystem;

TEST(GpuDevice, OnlyARenderNodeOrTheNvidiaDeviceCounts) {
  const struct {
    std::initializer_list<const char*> files;
    bool present;
  } cases[] = {
      {{}, false},
      {{"dri/"}, false},
      {{"dri/card0"}, false},  // a display controller only (simpledrm, vkms) draws nothing
      {{"dri/card0", "dri/renderD128"}, true},
      {{"dri/renderD129"}, true},
      {{"nvidiactl", "nvidia0"}, true},
      {{"null", "tty0"}, false},
  };
  const fs::path root = fs::path(::testing::TempDir()) / "gpu-device-test";
  for (const auto& c : cases) {
    // Emptied for each case: a renderD129 left over from an earlier one would turn the last case
    // true.
    fs::remove_all(root);
    fs::create_directories(root);
    std::string listed;
    for (const std::string file : c.files) {
      listed += file + " ";
      // A trailing slash marks a folder, so "dri/" gives an empty dri with nothing to iterate.
      if (file.ends_with('/')) fs::create_directories(root / file);
      else {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file).put('\n');
      }
    }
    EXPECT_EQ(gpu_device_present(root), c.present) << listed;
  }
  // With the root itself gone, both lookups must report absence without throwing.
  fs::remove_all(root);
  EXPECT_FALSE(gpu_device_present(root)) << "a missing folder";
}

}  // namespace
}  // namespace quillpane::shell::gtk
