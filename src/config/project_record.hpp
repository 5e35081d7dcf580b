#pragma once
// A registered project as the front end exchanges it, with its pinned dev
// servers and any further keys the front end chose to add.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/note_item.hpp"

namespace quillpane::config {

enum class TerminalMode { Embedded, Native };
enum class NativeTerminal { Iterm, Terminal };

const char* terminal_mode_text(TerminalMode mode);
const char* native_terminal_text(NativeTerminal terminal);

struct PinnedServer {
  std::string id;
  std::string url;
  std::string hostname;
  uint16_t port = 0;
  std::optional<std::string> label;
  std::string pinned_at;
  bool operator==(const PinnedServer&) const = default;
};

struct ProjectConfig {
  std::string id;
  std::string name;
  std::string root_path;
  TerminalMode terminal_mode = TerminalMode::Embedded;
  std::optional<NativeTerminal> native_terminal;
  nlohmann::json layout;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> color;
  std::optional<std::string> group_id;
  std::optional<bool> is_temporary;
  bool starred = false;
  std::optional<std::vector<NoteItem>> notes;
  std::optional<std::vector<PinnedServer>> pinned_servers;
  // Keys the record does not define, kept as one object (sorted by key).
  nlohmann::json extra = nlohmann::json::object();
};

// The keys a project defines; every other key goes to `extra`.
bool is_project_key(const std::string& key);

void to_json(nlohmann::ordered_json& out, const PinnedServer& server);
// Named keys in their fixed order, absent optional ones left out, isTemporary
// only when true, then the further keys in key order.
void to_json(nlohmann::ordered_json& out, const ProjectConfig& project);

Result<PinnedServer> pinned_server_from_json(const nlohmann::json& value);
Result<ProjectConfig> project_from_json(const nlohmann::json& value);

}  // namespace quillpane::config
