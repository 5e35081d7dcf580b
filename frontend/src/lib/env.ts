import { findBridge } from "./shell/bridge";

/** True when the page runs inside the desktop shell (its bridge is present). */
export function isInShell(): boolean {
  return findBridge() !== undefined;
}

/** True on Linux, where tab drags out of the window are not started. */
export function isLinux(): boolean {
  return typeof navigator !== "undefined" && navigator.platform.startsWith("Linux");
}
