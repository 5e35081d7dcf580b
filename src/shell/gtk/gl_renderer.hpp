#pragma once
// The name of the display's GL renderer (GL_RENDERER), asked of GLX.
#include <optional>
#include <string>

namespace quillpane::shell::gtk {

// The renderer's name, or for a GL that cannot tell it without a context
// its vendor; nothing when the display has no GL. Needs GTK initialised on
// an X11 display; costs well under a millisecond, since GDK has set up GLX
// already.
std::optional<std::string> gl_renderer_name();

}  // namespace quillpane::shell::gtk
