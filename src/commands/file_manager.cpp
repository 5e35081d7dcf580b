/*
 * Shows a folder on the desktop in two attempts. The path is checked first, then offered over the
 * session bus, and a program is started only when the bus attempt returns false. A failed bus
 * attempt is therefore logged at most, while a failure to find or start the opener reaches the
 * caller as the error text.
 */
#include "commands/file_manager.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "base/logging.hpp"
#include "base/process/process.hpp"

namespace quillpane::commands {

namespace {

constexpr const char* kError = "Failed to reveal in file manager: ";
constexpr int kBusTimeoutMs = 5000;

bool is_folder(const std::string& path) {
  struct stat st {};
  // The order matters: front() needs a non-empty string, and stat reads only up to the first NUL,
  // so "/tmp" followed by a NUL and more text would be checked as /tmp.
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos &&
         ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

// True when a file manager on the session bus took the call. Without a
// session bus address the bus is not started just for this.
bool show_over_bus(const std::string& path) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
  GError* raw_error = nullptr;
  std::unique_ptr<GDBusConnection, GObjectDeleter> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  std::unique_ptr<GError, GErrorDeleter> error(raw_error);
  if (!bus) return false;
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr), &g_free);
  if (!uri) return false;
  const char* uris[] = {uri.get(), nullptr};
  // An earlier error is already owned by `error`; GLib wants the pointer null before it is passed
  // in again.
  raw_error = nullptr;
  // The call takes over the floating GVariant of the arguments, so only the answer has to be
  // released here.
  GVariant* answer = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr,
      &raw_error);
  error.reset(raw_error);
  if (!answer) {
    logging::get("quillpane_lib::commands")->debug("FileManager1 ShowItems failed: {}", error ? error->message : "");
    return false;
  }
  g_variant_unref(answer);
  return true;
}

}  // namespace

Status reveal_in_file_manager(const std::string& path) {
  if (!is_folder(path)) return err(std::string(kError) + "not a folder: " + path);
  if (show_over_bus(path)) return {};
  auto opener = process::find_program("xdg-open");
  if (!opener) return err(kError + opener.error());
  if (auto started = process::start_detached(process::Command(*opener, {path})); !started)
    return err(kError + started.error());
  return {};
}

}  // namespace quillpane::commands
