import type { Terminal } from "@xterm/xterm";
import { deferToRender } from "./renderDeferred";

// The terminal moves its hidden input field to the cursor after every parsed
// write, for input methods to place their window there. While output floods
// in, that is thousands of style changes a second, each one a new style and
// layout for the web view to work out, for a field nobody sees. The field
// now follows the cursor when the rows are drawn (the cursor's new place
// shows no earlier either). The terminal is xterm.js 6.0.0's own (pinned);
// re-check it when upgrading.

interface BrowserTerminal {
  _syncTextArea(): void;
}

/** Moves the input field to the cursor when the rows are drawn; call once the terminal is open. */
export function syncTextareaOnRender(terminal: Terminal): boolean {
  const core = (terminal as unknown as { _core?: Partial<BrowserTerminal> })._core;
  if (typeof core?._syncTextArea !== "function") return false;
  const sync = core._syncTextArea;
  // A moved cursor marks its row to draw, so a render follows each move.
  core._syncTextArea = deferToRender(terminal, () => sync.call(core)).mark;
  return true;
}
