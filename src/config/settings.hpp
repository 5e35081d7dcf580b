#pragma once
// The settings document in the one row of table `settings`.
#include "config/settings_record.hpp"
#include "base/result.hpp"

namespace quillpane::config::settings {

// Never fails: a missing or unusable row gives the record default.
SettingsData get();

// Replaces the stored document whole.
Status save(const SettingsData& settings);

}  // namespace quillpane::config::settings
