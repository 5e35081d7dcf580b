#pragma once
// Moving one terminal pane, with its running shell, from one open window to
// another. The source gives the pane up only once the target has inserted it:
// the call that starts a transfer is answered when the target says so, and a
// target that cannot take the pane, or says nothing in time, leaves the
// session and the pane where they were.
//
// Steps: transfer_pane_to_window offers the pane ("pane-receive" with a
// transfer id); the target takes the session under its own id
// (take_transferred_pane), inserts the pane and finishes the transfer
// (finish_pane_transfer); only then is the source told "pane-remove" and the
// first call answered. Any thread; the transfers' lock is never held while the
// terminal manager or the shell is called.
#include <chrono>
#include <functional>
#include <string>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace quillpane::windows {

struct PaneTransfer {
  std::string source_project_id;
  std::string pane_id;
  std::string old_session_id;
  std::string new_session_id;  // the id the source proposes; the target takes it under its own
  std::string source_window;
  std::string target_window;
  std::string pane_data;  // the pane as JSON text, passed on unread
};

inline constexpr std::chrono::milliseconds kPaneTransferLimit{5000};

// Answers `done` once: null when the target has the pane, else an error:
// "Session {} not found", "The window {} could not take the pane", "The window
// {} did not take the pane in time", or the shell's error when the offer
// cannot be sent.
void transfer_pane_to_window(shell::Shell& shell, const PaneTransfer& transfer, std::function<void(Status)> done,
                             std::chrono::milliseconds limit = kPaneTransferLimit);

// The target window (`caller`) takes the moved session under `session_id`
// and becomes its owner. Errors: "No pane transfer {} waits for window {}",
// or the rename's error (the transfer then fails).
Status take_transferred_pane(const std::string& caller, const std::string& transfer_id,
                             const std::string& session_id);

// The target window has inserted the pane, or could not: the source is told to
// remove it, or the session goes back to its old id and owner. Errors: "No pane
// transfer {} waits for window {}" (also once it timed out: the session is then
// back with the source).
Status finish_pane_transfer(shell::Shell& shell, const std::string& caller, const std::string& transfer_id,
                            bool inserted);

}  // namespace quillpane::windows
