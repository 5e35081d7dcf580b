#pragma once
// What a window is handed before it exists: its tab claims in the registry
// and the terminal sessions whose output it is to receive. When the window
// then cannot be built, the handover is undone, so that nothing stays with a
// label that names no window.
#include <optional>
#include <string>
#include <vector>

namespace quillpane::windows {

class Handover {
 public:
  explicit Handover(std::string label) : label_(std::move(label)) {}

  // Claims the tab key by force (skipped when the registry is not set up).
  void claim(const std::string& key);
  // Makes the label the session's owner (skipped without a session manager).
  void move_session(const std::string& session_id);

  // Gives back what is still the label's: a claim to its previous holder when
  // nobody took the key meanwhile (else it is only released), a session to
  // its previous owner.
  void undo();

 private:
  struct Change {
    std::string key;
    std::optional<std::string> previous;
  };
  std::string label_;
  std::vector<Change> claims_;
  std::vector<Change> sessions_;
};

}  // namespace quillpane::windows
