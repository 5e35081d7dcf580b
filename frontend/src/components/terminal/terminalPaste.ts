import type { ITerminalAddon, Terminal } from "@xterm/xterm";
import { logFailure } from "../../lib/commands";
import { sanitizePaste } from "./shellText";

/**
 * Every paste into a terminal passes here: keyboard pastes and middle clicks
 * alike are taken before the terminal's own handler and handed to `paste`
 * without escape and C1 characters (pasted text could otherwise end the
 * bracketed paste and run what follows).
 *
 * A middle click pastes the primary selection, but the web view's paste
 * event for it carries the clipboard's text; a paste that comes with a middle
 * button release is therefore replaced by the selection read from the shell.
 * Gives back the function that removes the handlers.
 */
export function installPaste(
  element: HTMLElement,
  paste: (text: string) => void,
  readSelection: (() => Promise<string>) | undefined,
): () => void {
  const pasteClean = (text: string) => {
    const clean = sanitizePaste(text);
    if (clean) paste(clean);
  };
  let middleReleased = false;
  const released = (event: MouseEvent) => {
    if (event.button !== 1) return;
    // The web view pastes while it handles this release, before any timer.
    middleReleased = true;
    setTimeout(() => {
      middleReleased = false;
    }, 0);
  };
  const pasted = (event: ClipboardEvent) => {
    const middle = middleReleased && readSelection !== undefined;
    middleReleased = false;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!middle) {
      pasteClean(event.clipboardData?.getData("text/plain") ?? "");
      return;
    }
    readSelection().then(pasteClean, (error) => logFailure("Failed to read the primary selection:", error));
  };
  element.addEventListener("mouseup", released, true);
  element.addEventListener("paste", pasted, true);
  return () => {
    element.removeEventListener("mouseup", released, true);
    element.removeEventListener("paste", pasted, true);
  };
}

/** Pastes into an open terminal as above; load it once the terminal is open. */
export class PasteAddon implements ITerminalAddon {
  private uninstall: (() => void) | null = null;

  constructor(private readonly readSelection: (() => Promise<string>) | undefined) {}

  activate(terminal: Terminal): void {
    // A mouse selection becomes the primary selection through this field's
    // text; with the field's own no-wrap style that text is taken with its
    // runs of spaces and its line ends collapsed.
    if (terminal.textarea) terminal.textarea.style.whiteSpace = "pre";
    if (terminal.element) this.uninstall = installPaste(terminal.element, (text) => terminal.paste(text), this.readSelection);
  }

  dispose(): void {
    this.uninstall?.();
    this.uninstall = null;
  }
}
