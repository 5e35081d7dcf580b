/*
 * Chooses the drawing mode by looking for the names of known software rasterizers inside the
 * renderer's name, ignoring case.
 */
#include "shell/rendering_mode.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quillpane::shell {

RenderingMode rendering_mode_for(std::optional<std::string_view> gl_renderer) {
  if (!gl_renderer || gl_renderer->empty()) return RenderingMode::Software;
  std::string name(*gl_renderer);
  // The parameter is unsigned because std::tolower is undefined for negative char values, which
  // non-ASCII bytes may be.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Markers must be lower-case, since they are sought in the lower-cased name: "Software
  // Rasterizer" matches through "software".
  static constexpr std::array<std::string_view, 4> kSoftware = {"llvmpipe", "softpipe", "swrast",
                                                                "software"};
  for (std::string_view marker : kSoftware)
    if (name.find(marker) != std::string::npos) return RenderingMode::Software;
  return RenderingMode::Hardware;
}

std::string_view rendering_mode_name(RenderingMode mode) {
  return mode == RenderingMode::Software ? "software" : "hardware";
}

}  // namespace quillpane::shell
