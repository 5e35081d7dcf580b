#include "shell/gtk/gl_renderer.hpp"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <gdk/gdkx.h>

#include <cstring>
#include <string_view>

namespace quillpane::shell::gtk {

std::optional<std::string> gl_renderer_name() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = gdk_x11_display_get_xdisplay(display);
  int error_base = 0;
  int event_base = 0;
  if (!glXQueryExtension(x, &error_base, &event_base)) return std::nullopt;
  const int screen = DefaultScreen(x);
  // Creating a context to read GL_RENDERER would cost a software GL a few
  // hundred milliseconds of start-up; Mesa tells the name without one.
  const char* extensions = glXQueryExtensionsString(x, screen);
  if (extensions && std::strstr(extensions, "GLX_MESA_query_renderer")) {
    auto query = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
    if (const char* name = query ? query(x, screen, 0, GLX_RENDERER_DEVICE_ID_MESA) : nullptr)
      return std::string(name);
  }
  // Other vendors' GL is a hardware driver's; a Mesa that cannot tell is
  // taken for what it most often is without a driver, software.
  const char* vendor = glXGetClientString(x, GLX_VENDOR);
  if (!vendor || std::string_view(vendor).find("Mesa") != std::string_view::npos) return std::nullopt;
  return std::string(vendor);
}

}  // namespace quillpane::shell::gtk
