/*
 * Writes a command to a pane's terminal, pauses, then writes the Return and points the owning
 * window at the pane; with no session, it hands the command to a window instead. The command's
 * first word is checked against a list of agent names, so that the pane's process name can be
 * announced before the terminal gets the text. Once the pause has begun, done is called from the
 * timer's handler.
 */
#include "lib/windows/run_in_pane.hpp"

#include <array>
#include <memory>

#include <asio/steady_timer.hpp>
#include <glib.h>

#include "lib/registry.hpp"
#include "base/runtime.hpp"
#include "pty/manager.hpp"

namespace quillpane::windows {
namespace {

// Entries must be lower case, since the word is lowered before comparison. A size larger than the
// list would add empty entries, which match an empty word.
constexpr std::array<std::string_view, 17> kAgentCommands = {
    "q",      "cn",     "amp",     "cody",    "aider",    "goose",    "codex",    "cline",       "gptme",
    "claude", "gemini", "copilot", "tabnine", "opencode", "codebuff", "kiro-cli", "cursor-agent",
};

// The code points with the Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point at `pos` and its length in bytes; an ill-formed byte reads
// as itself (never white space), one byte long.
std::pair<char32_t, size_t> decode_at(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // The replacement character is not white space, and a length of one makes the scan resume at the
  // next byte.
  if (length == 0 || pos + length > text.size()) return {0xFFFD, 1};
  // Masks off the length bits: for E3 80 80 the lead leaves 3, and two six-bit steps give 0xC0 and
  // then 0x3000, which is white space.
  char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

std::string lower_case(std::string_view word) {
  // The view need not end in a null byte, so its length is passed; GLib allocates the result,
  // which is freed after copying.
  gchar* lowered = g_utf8_strdown(word.data(), static_cast<gssize>(word.size()));
  std::string result = lowered ? lowered : "";
  g_free(lowered);
  return result;
}

void send_to_window(shell::Shell& shell, const std::string& label, const char* event, const nlohmann::json& payload) {
  (void)shell.emit_to(label, event, payload);
}

void focus_if_open(shell::Shell& shell, const std::string& label) {
  if (shell.window_exists(label)) (void)shell.focus(label);
}

std::optional<std::string> registry_owner(const std::string& key) {
  auto* registry = registry::PROJECT_REGISTRY.get();
  return registry ? registry->get_owner(key) : std::nullopt;
}

}  // namespace

// For " claude --help", start becomes 1 and the space at 7 ends the word, giving six bytes. The
// returned view points into the command's text and must not outlive it.
std::optional<std::string_view> first_word(std::string_view command) {
  size_t pos = 0;
  size_t start = std::string_view::npos;
  while (pos < command.size()) {
    auto [c, length] = decode_at(command, pos);
    if (is_white_space(c)) {
      if (start != std::string_view::npos) return command.substr(start, pos - start);
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos += length;
  }
  if (start == std::string_view::npos) return std::nullopt;
  return command.substr(start);
}

bool is_agent_command(std::string_view word) {
  const std::string lowered = lower_case(word);
  for (auto agent : kAgentCommands)
    if (lowered == agent) return true;
  return false;
}

void run_in_pane(shell::Shell& shell, const PaneCommand& request, std::function<void(Status)> done,
                 std::chrono::milliseconds return_delay) {
  const std::string session = request.project_id + "-" + request.pane_id;
  pty::PtyManager* manager = pty::PTY_MANAGER.get();
  if (!manager) return done(err("PTY manager not initialized"));

  // Here done reports success once the window has been asked, without waiting for the command to
  // run.
  if (!manager->exists(session)) {
    const std::string target = registry_owner(request.project_id).value_or("main");
    send_to_window(shell, target, "open-and-run",
                   {{"command", request.command}, {"paneId", request.pane_id}, {"projectId", request.project_id}});
    focus_if_open(shell, target);
    return done({});
  }

  if (auto word = first_word(request.command); word && is_agent_command(*word))
    (void)shell.emit("pty-foreground-changed", {{"processName", std::string(*word)}, {"sessionId", session}});
  // A failed write ends the run, so no Return follows.
  if (auto written = manager->write(session, request.command); !written) return done(written);

  auto timer = std::make_shared<asio::steady_timer>(runtime::shared().workers().get_executor(), return_delay);
  // The request and session are copied because the caller's may be gone when the timer fires;
  // shell is held by reference and must still exist then. The captured timer pointer keeps the
  // wait alive.
  timer->async_wait([&shell, request, session, done = std::move(done), timer](const std::error_code&) {
    pty::PtyManager* manager = pty::PTY_MANAGER.get();
    if (!manager) return done(err("PTY manager not initialized"));
    if (auto written = manager->write(session, "\r"); !written) return done(written);
    // Found after the pause: a session moved meanwhile is followed to its new window.
    auto owner = manager->get_session_window(session);
    // The session's own window comes first, then the project's registered owner, then main.
    if (!owner) owner = registry_owner(request.project_id);
    const std::string target = owner.value_or("main");
    send_to_window(shell, target, "tab-activate", {{"tabId", request.project_id}});
    send_to_window(shell, target, "focus-pane", {{"paneId", request.pane_id}, {"projectId", request.project_id}});
    focus_if_open(shell, target);
    done({});
  });
}

}  // namespace quillpane::windows
