import { logFailure } from "../../lib/commands";

/**
 * A middle click pastes the primary selection, but the web view's paste event
 * for it carries the clipboard's text. A paste that comes with a middle button
 * release is therefore taken before the terminal sees it and replaced by the
 * selection read from the shell.
 */
export function installPrimaryPaste(
  element: HTMLElement,
  paste: (text: string) => void,
  readSelection: (() => Promise<string>) | undefined,
): void {
  if (!readSelection) return;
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
      if (!middleReleased) return;
      middleReleased = false;
      event.preventDefault();
      event.stopImmediatePropagation();
      readSelection().then(
        (text) => {
          if (text) paste(text);
        },
        (error) => logFailure("Failed to read the primary selection:", error),
      );
    },
    true,
  );
}
