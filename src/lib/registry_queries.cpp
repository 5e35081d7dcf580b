/*
 * Combines the registry with the shell's list of open windows; leftovers of closed windows are
 * purged when the global order is read, not when a window closes.
 */
#include "lib/registry_queries.hpp"

#include <algorithm>

namespace quillpane::registry {

Result<std::vector<TabOrderEntry>> global_tab_order_of_open_windows(shell::Shell& shell) {
  ProjectRegistry* registry = PROJECT_REGISTRY.get();
  if (!registry) return err(kRegistryNotInitialized);
  auto entries = registry->get_global_tab_order();
  const auto open = shell.window_labels();
  std::vector<std::string> closed;
  for (const auto& [label, key] : entries) {
    if (std::find(open.begin(), open.end(), label) != open.end()) continue;
    // Entries repeat a label once per key, so each closed label is noted once: group-9 with g1 and
    // g2 is released a single time.
    if (std::find(closed.begin(), closed.end(), label) == closed.end()) closed.push_back(label);
  }
  if (closed.empty()) return entries;
  for (const auto& label : closed) (void)registry->release_all_for_window(label);
  // Read again, because the first copy still lists the purged windows.
  return registry->get_global_tab_order();
}

Status set_tab_order_of_open_window(shell::Shell& shell, const std::string& label,
                                    std::vector<std::string> keys) {
  if (!shell.window_exists(label)) return {};
  ProjectRegistry* registry = PROJECT_REGISTRY.get();
  if (!registry) return err(kRegistryNotInitialized);
  registry->set_tab_order(label, std::move(keys));
  return {};
}

}  // namespace quillpane::registry
