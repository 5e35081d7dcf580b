#include "shell/gtk/asset_path.hpp"

#include <memory>

#include <glib.h>

namespace quillpane::shell::gtk {

Result<std::string> asset_file_path(std::string_view request_path) {
  std::string encoded(request_path);
  if (!encoded.empty() && encoded.front() == '/') encoded.erase(0, 1);
  // NULL for a malformed escape or an escaped NUL byte.
  std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(encoded.c_str(), nullptr),
                                                   &g_free);
  if (!decoded)
    return err("asset protocol path \"" + encoded + "\" is not valid: invalid percent-encoding");
  std::string path(decoded.get());
  // The scope is every file ("**/*"), named by an absolute path.
  if (path.empty() || path.front() != '/')
    return err("asset protocol not configured to allow the path: " + path);
  return path;
}

}  // namespace quillpane::shell::gtk
