#pragma once
// How the web views draw: composited on a hardware GL, or without
// compositing where the GL is a software rasterizer (a composited frame costs
// a software GL far more than painting the page directly).
#include <optional>
#include <string_view>

namespace quillpane::shell {

enum class RenderingMode { Hardware, Software };

// The mode for a GL renderer's name (GL_RENDERER); no GL at all draws in software.
RenderingMode rendering_mode_for(std::optional<std::string_view> gl_renderer);

// "hardware" or "software", as the page reads it.
std::string_view rendering_mode_name(RenderingMode mode);

}  // namespace quillpane::shell
