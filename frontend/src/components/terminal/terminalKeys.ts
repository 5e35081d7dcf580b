import { matchesKeybinding, matchesModifierGroup, type KeybindingMap, type ModifierGroupMap } from "../../stores/keybindings";
import type { ShiftEnterMode } from "../../stores/settingsStore";

// Decides, before the terminal sees a key, whether the terminal handles it or
// leaves it to the application's shortcuts.

export const SHIFT_ENTER_ESCAPE = "\x1b[13;2u";
/** Quoted insert, then a line feed: a new line without running the command. */
export const SHIFT_ENTER_NEWLINE = "\x16\x0a";

export type KeyDecision =
  | { kind: "terminal" }
  | { kind: "application" }
  /** Not handled by the terminal; `send` (when present) goes to the session. */
  | { kind: "swallow"; send?: string }
  /** Select the whole buffer: xterm.js does it for ⌘A on macOS only, and ⌘ is Super here. */
  | { kind: "selectAll" };

export interface KeySettings {
  shiftEnterMode: ShiftEnterMode;
  keybindings: KeybindingMap;
  modifierGroups: ModifierGroupMap;
}

type KeyEventLike = Pick<KeyboardEvent, "type" | "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

// Ctrl with a digit or a punctuation key, as an X terminal sends it: the
// characters from "@" to "~" become their control code (Ctrl+[ is ESC,
// Ctrl+_ is US, Ctrl+` is NUL), and a few more have their historical codes.
const CTRL_SPECIALS: Record<string, string> = {
  " ": "\x00",
  "2": "\x00",
  "3": "\x1b",
  "4": "\x1c",
  "5": "\x1d",
  "6": "\x1e",
  "7": "\x1f",
  "8": "\x7f",
  "/": "\x1f",
  "?": "\x7f",
};

/**
 * The bytes Ctrl (without Alt or Super) and this key send, or null where the
 * terminal's own key handling applies: letters (Ctrl+Shift+C copies), keys
 * that are not printable characters, characters beyond ASCII. A digit or a
 * punctuation character without a control code of its own is sent as itself.
 */
export function ctrlKeyBytes(event: KeyEventLike): string | null {
  if (!event.ctrlKey || event.altKey || event.metaKey || event.key.length !== 1) return null;
  const key = event.key;
  if (/[A-Za-z]/.test(key)) return null;
  if (key in CTRL_SPECIALS) return CTRL_SPECIALS[key];
  const code = key.charCodeAt(0);
  if (code >= 0x40 && code <= 0x7e) return String.fromCharCode(code & 0x1f);
  if (code > 0x20 && code < 0x40) return key;
  return null;
}

export function decideTerminalKey(event: KeyEventLike, settings: KeySettings, inShell: boolean): KeyDecision {
  const plainShiftEnter = event.key === "Enter" && event.shiftKey && !event.metaKey && !event.ctrlKey && !event.altKey;
  if (plainShiftEnter && settings.shiftEnterMode !== "disabled") {
    if (event.type !== "keydown" || !inShell) return { kind: "swallow" };
    return {
      kind: "swallow",
      send: settings.shiftEnterMode === "escape-sequence" ? SHIFT_ENTER_ESCAPE : SHIFT_ENTER_NEWLINE,
    };
  }
  if (plainShiftEnter) return { kind: "terminal" };
  if (Object.values(settings.keybindings).some((binding) => matchesKeybinding(event, binding))) {
    return { kind: "application" };
  }
  if (event.key.toLowerCase() === "a" && event.metaKey && !event.ctrlKey && !event.altKey && !event.shiftKey) {
    return { kind: "selectAll" };
  }
  if (/^[1-9]$/.test(event.key)) {
    const { jumpToTab, jumpToPane } = settings.modifierGroups;
    if (matchesModifierGroup(event, jumpToTab) || matchesModifierGroup(event, jumpToPane)) {
      return { kind: "application" };
    }
  }
  const bytes = ctrlKeyBytes(event);
  if (bytes !== null) return event.type === "keydown" ? { kind: "swallow", send: bytes } : { kind: "swallow" };
  return { kind: "terminal" };
}
