/*
 * Runs renderer names through the mode choice and checks the two texts given to the page.
 */
#include "shell/rendering_mode.hpp"

#include <gtest/gtest.h>

namespace quillpane::shell {
namespace {

TEST(RenderingMode, SoftwareRasterizersAndNoGlDrawWithoutCompositing) {
  // The AMD name contains "LLVM" and still counts as hardware: the marker is the longer
  // "llvmpipe", so shortening it would turn compositing off on such cards. A missing name and an
  // empty one both mean software.
  const struct {
    std::optional<std::string_view> renderer;
    RenderingMode mode;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderingMode::Software},
      {"softpipe", RenderingMode::Software},
      {"Mesa X11 swrast", RenderingMode::Software},
      {"Software Rasterizer", RenderingMode::Software},
      {"LLVMPIPE", RenderingMode::Software},
      {std::nullopt, RenderingMode::Software},
      {"", RenderingMode::Software},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderingMode::Hardware},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", RenderingMode::Hardware},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", RenderingMode::Hardware},
  };
  // A missing renderer has no text to print, so a failure shows "(no GL)" instead.
  for (const auto& c : cases)
    EXPECT_EQ(rendering_mode_for(c.renderer), c.mode) << c.renderer.value_or("(no GL)");
}

TEST(RenderingMode, NamesAreWhatThePageReads) {
  EXPECT_EQ(rendering_mode_name(RenderingMode::Software), "software");
  EXPECT_EQ(rendering_mode_name(RenderingMode::Hardware), "hardware");
}

}  // namespace
}  // namespace quillpane::shell
