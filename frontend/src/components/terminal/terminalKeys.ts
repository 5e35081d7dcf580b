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
  return { kind: "terminal" };
}
