/*
 * Keeps two maps, each behind its own shared mutex: tab key to owning window label, and window
 * label to its ordered tab keys. The maps are not tied together: a claim changes no tab order and
 * a stored order claims nothing; only release_all_for_window changes both. Readers return copies,
 * which stay valid after the lock is dropped but may be out of date by then.
 */
#include "lib/registry.hpp"

#include <algorithm>
#include <mutex>

#include "base/keys_owned_by_window.hpp"

namespace quillpane::registry {

OnceCell<ProjectRegistry> PROJECT_REGISTRY;

bool window_label_before(std::string_view a, std::string_view b) {
  const bool a_main = a == "main";
  const bool b_main = b == "main";
  // When both are "main" the test falls through to a < b, which is false for equal labels, as
  // std::sort requires.
  if (a_main != b_main) return a_main;
  // std::string_view compares through char_traits<char>, which compares as
  // unsigned char: byte order with a prefix first.
  return a < b;
}

std::optional<std::string> ProjectRegistry::try_claim(const std::string& key, const std::string& label) {
  std::unique_lock lock(owners_mutex_);
  // try_emplace leaves an existing entry alone, so one lookup either claims a free key or finds
  // its holder, with no gap for another window in between.
  auto [it, inserted] = owners_.try_emplace(key, label);
  if (inserted || it->second == label) return std::nullopt;
  return it->second;
}

void ProjectRegistry::force_claim(const std::string& key, const std::string& label) {
  std::unique_lock lock(owners_mutex_);
  owners_.insert_or_assign(key, label);
}

bool ProjectRegistry::release(const std::string& key, const std::string& label) {
  std::unique_lock lock(owners_mutex_);
  auto it = owners_.find(key);
  // A window that lost the key to force_claim fails here and cannot drop the new owner's claim.
  if (it == owners_.end() || it->second != label) return false;
  owners_.erase(it);
  return true;
}

std::vector<std::string> ProjectRegistry::release_all_for_window(const std::string& label) {
  std::unique_lock owners_lock(owners_mutex_);
  auto released = keys_owned_by_window(owners_, label);
  for (const auto& key : released) owners_.erase(key);
  {
    // Taken while owners_mutex_ is still held; code that took the two in the opposite order could
    // deadlock with this.
    std::unique_lock orders_lock(tab_orders_mutex_);
    tab_orders_.erase(label);
  }
  return released;
}

std::optional<std::string> ProjectRegistry::get_owner(const std::string& key) const {
  std::shared_lock lock(owners_mutex_);
  auto it = owners_.find(key);
  if (it == owners_.end()) return std::nullopt;
  return it->second;
}

void ProjectRegistry::set_tab_order(const std::string& label, std::vector<std::string> keys) {
  std::unique_lock lock(tab_orders_mutex_);
  tab_orders_.insert_or_assign(label, std::move(keys));
}

std::vector<std::string> ProjectRegistry::get_tab_order_for_window(const std::string& label) const {
  std::shared_lock lock(tab_orders_mutex_);
  auto it = tab_orders_.find(label);
  if (it == tab_orders_.end()) return {};
  return it->second;
}

namespace {

// The pointers refer to the map's own keys, so the caller must hold tab_orders_mutex_ until it has
// finished with them.
template <typename Orders>
std::vector<const std::string*> labels_in_window_order(const Orders& orders) {
  std::vector<const std::string*> labels;
  for (const auto& [label, keys] : orders)
    if (!keys.empty()) labels.push_back(&label);
  std::sort(labels.begin(), labels.end(),
            [](const std::string* a, const std::string* b) { return window_label_before(*a, *b); });
  return labels;
}

}  // namespace

std::vector<TabOrderEntry> ProjectRegistry::get_global_tab_order() const {
  std::shared_lock lock(tab_orders_mutex_);
  std::vector<TabOrderEntry> entries;
  for (const std::string* label : labels_in_window_order(tab_orders_))
    for (const auto& key : tab_orders_.at(*label)) entries.emplace_back(*label, key);
  return entries;
}

std::vector<std::string> ProjectRegistry::get_window_labels() const {
  std::shared_lock lock(tab_orders_mutex_);
  std::vector<std::string> labels;
  for (const std::string* label : labels_in_window_order(tab_orders_)) labels.push_back(*label);
  return labels;
}

}  // namespace quillpane::registry
