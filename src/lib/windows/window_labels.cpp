/*
 * Makes window labels and reads a window's kind back from them. New labels draw their stamps from
 * one process-wide sequence, and the caller's form function turns each stamp into text until the
 * result names no open window. The kind is read from the prefix alone, so the label forms and the
 * prefix checks must change together.
 */
#include "lib/windows/window_labels.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace quillpane::windows {
namespace {

// The creation stamp for the next window: the clock, but above every stamp
// handed out before.
uint64_t next_stamp() {
  static std::mutex mutex;
  static uint64_t last = 0;
  std::lock_guard lock(mutex);
  // If the clock reads 1000 twice, the stamps are 1000 and 1001; after the clock is set back,
  // counting goes on from the last stamp.
  last = std::max(unix_millis_now(), last + 1);
  return last;
}

}  // namespace

WindowKind window_kind(std::string_view label) {
  if (label == "main") return WindowKind::Main;
  if (label.starts_with("project-")) return WindowKind::Project;
  if (label.starts_with("group-")) return WindowKind::Group;
  if (label.starts_with("notes-")) return WindowKind::Notes;
  if (label.starts_with("ghost-")) return WindowKind::Ghost;
  return WindowKind::Other;
}

bool holds_tabs(std::string_view label) {
  const WindowKind kind = window_kind(label);
  return kind == WindowKind::Main || kind == WindowKind::Project || kind == WindowKind::Group;
}

uint64_t unix_millis_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return millis < 0 ? 0 : static_cast<uint64_t>(millis);
}

std::string_view utf8_prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // The byte at the cut is the first one left out. With "abcdefg\xC3\xA9xyz" and a limit of 8,
  // that is 0xA9, so the cut steps back to 7 and the lead byte goes too.
  size_t cut = max_bytes;
  // A continuation byte at the cut means a character straddles it.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string project_window_label(std::string_view project_id, uint64_t stamp) {
  return "project-" + std::string(utf8_prefix(project_id, 8)) + "-" + std::to_string(stamp);
}

std::string group_window_label(uint64_t stamp) { return "group-" + std::to_string(stamp); }
std::string notes_window_label(uint64_t stamp) { return "notes-" + std::to_string(stamp); }
std::string ghost_window_label(uint64_t stamp) { return "ghost-" + std::to_string(stamp); }

std::string new_window_label(shell::Shell& shell, const std::function<std::string(uint64_t)>& form) {
  for (;;) {
    std::string label = form(next_stamp());
    if (!shell.window_exists(label)) return label;
  }
}

}  // namespace quillpane::windows
