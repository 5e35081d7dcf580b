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
 */
export function installPaste(
  element: HTMLElement,
  paste: (text: string) => void,
  readSelection: (() => Promise<string>) | undefined,
): void {
  const pasteClean = (text: string) => {
    const clean = sanitizePaste(text);
    if (clean) paste(clean);
  };
  let middleReleased = false;
  element.addEventListener(
    "mouseup",
    (event) => {
      if (event.button !== 1) return;
      // The web view pastes while it handles this release, before any timer.
      middleReleased = true;
      setTimeout(() => {
        middleReleased = false;
      }, 0);
    },
    true,
  );
  element.addEventListener(
    "paste",
    (event) => {
      const middle = middleReleased && readSelection !== undefined;
      middleReleased = false;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (!middle) {
        pasteClean((event as ClipboardEvent).clipboardData?.getData("text/plain") ?? "");
        return;
      }
      readSelection().then(pasteClean, (error) => logFailure("Failed to read the primary selection:", error));
    },
    true,
  );
}
