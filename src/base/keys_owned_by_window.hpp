#pragma once
// Which keys of an owner map belong to one window: shared by the project
// registry (tab claims) and the terminal-session manager (session owners).
#include <string>
#include <vector>

namespace quillpane {

// Copies of the keys whose value equals `label`, in the map's iteration order.
template <typename Map>
std::vector<std::string> keys_owned_by_window(const Map& owners, const std::string& label) {
  std::vector<std::string> keys;
  for (const auto& [key, owner] : owners)
    if (owner == label) keys.push_back(key);
  return keys;
}

}  // namespace quillpane
