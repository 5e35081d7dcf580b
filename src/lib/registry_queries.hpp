#pragma once
// The registry as the windows' pages use it: reads and writes that also look
// at which windows are open.
#include <string>
#include <vector>

#include "lib/registry.hpp"
#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::registry {

inline constexpr const char* kRegistryNotInitialized = "Registry not initialized";

// The global tab order, first dropping the claims and tab orders of labels
// that have a tab order but no open window.
Result<std::vector<TabOrderEntry>> global_tab_order_of_open_windows(shell::Shell& shell);

// Stores the window's tab order; a label with no open window stores nothing
// and succeeds (checked before the registry).
Status set_tab_order_of_open_window(shell::Shell& shell, const std::string& label,
                                    std::vector<std::string> keys);

}  // namespace quillpane::registry
