import { terminalCache } from "./terminalCache";

/** Gives the session's terminal input the keyboard focus without scrolling the page. */
export function focusTerminalInput(sessionId: string): void {
  terminalCache.get(sessionId)?.terminal.textarea?.focus({ preventScroll: true });
}
