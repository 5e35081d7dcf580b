#pragma once
// The compiled application context: identity, the main window record, the
// security policy, the plugin configuration. Fixed at build time; built once at
// start-up and read-only afterwards.
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::context {

inline constexpr const char* kProductName = "QuillPane";
inline constexpr const char* kVersion = "1.2.3";
inline constexpr const char* kIdentifier = "com.ferroglen.quillpane";
inline constexpr const char* kDescription = "Terminal workspace manager for multi-project workflows";
inline constexpr const char* kAuthors = "you";
inline constexpr const char* kPackageName = "quillpane";

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::string authors;
  std::string package_name;
};

struct Context {
  PackageInfo package;
  shell::WindowOptions main_window;
  // The page policy with one hash source per embedded script.
  std::string content_security_policy;
  // Plugin name → configuration; only the updater has one.
  nlohmann::json plugins;
};

// The one window of the configuration: "main", created when the loop starts.
shell::WindowOptions main_window_options();

// The updater's endpoint and public key.
nlohmann::json updater_config();

Result<Context> build();

// Builds the context on a thread of its own with an 8 MiB stack, as start-up
// requires; a thread that cannot start or a failed build ends the process.
Context build_on_large_stack();

}  // namespace quillpane::context
