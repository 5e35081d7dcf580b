#pragma once
// The project registry: which window holds which tab (by tab key: a worktree
// id for a worktree tab, else the project id), and each window's tab order.
// Lives in memory only. Lock order: `owners` before `tab_orders`.
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/once_cell.hpp"

namespace quillpane::registry {

// [window label, tab key] on the wire.
using TabOrderEntry = std::pair<std::string, std::string>;

// Window-label order: "main" first, then unsigned byte order.
bool window_label_before(std::string_view a, std::string_view b);

class ProjectRegistry {
 public:
  // None when the label now holds the key (newly or already); otherwise the
  // holder's label, and nothing changes.
  std::optional<std::string> try_claim(const std::string& key, const std::string& label);
  void force_claim(const std::string& key, const std::string& label);
  // True only when `label` held the key (the claim is then gone).
  bool release(const std::string& key, const std::string& label);
  // Drops every claim of the label and its tab order; returns the released keys.
  std::vector<std::string> release_all_for_window(const std::string& label);
  std::optional<std::string> get_owner(const std::string& key) const;

  // Replaces the label's tab order (duplicates kept).
  void set_tab_order(const std::string& label, std::vector<std::string> keys);
  std::vector<std::string> get_tab_order_for_window(const std::string& label) const;
  // Every window's keys, windows in window-label order; empty orders add nothing.
  std::vector<TabOrderEntry> get_global_tab_order() const;
  // The labels with a non-empty tab order, in window-label order.
  std::vector<std::string> get_window_labels() const;

 private:
  mutable std::shared_mutex owners_mutex_;
  std::unordered_map<std::string, std::string> owners_;
  mutable std::shared_mutex tab_orders_mutex_;
  std::unordered_map<std::string, std::vector<std::string>> tab_orders_;
};

// Set once by the setup routine.
extern OnceCell<ProjectRegistry> PROJECT_REGISTRY;

}  // namespace quillpane::registry
