import { matchesKeybinding, matchesModifierGroup, type KeybindingMap, type ModifierGroupMap } from "../../stores/keybindings";

// The application-wide shortcuts, checked in a fixed order; the first that
// matches ends the handling.

export type ShortcutAction =
  | { type: "jumpToTab"; index: number }
  | { type: "commandPalette" }
  | { type: "toggleSidebar" }
  | { type: "newTemporaryTab" }
  | { type: "closeWorkspace" }
  | { type: "popOutWorkspace" }
  | { type: "previousTab" }
  | { type: "terminalSearch" }
  | { type: "uiScaleIncrease" }
  | { type: "uiScaleDecrease" }
  | { type: "uiScaleReset" }
  | { type: "fontSizeIncrease" }
  | { type: "fontSizeDecrease" }
  | { type: "togglePresentationMode" }
  | { type: "toggleMinimalView" }
  | { type: "exitPresentation" }
  | { type: "nextTab" }
  /** Matched, but the key goes on to its usual target. */
  | { type: "leave" };

export interface ShortcutContext {
  keybindings: KeybindingMap;
  modifierGroups: ModifierGroupMap;
  hasActiveTab: boolean;
  typingInTextField: boolean;
  presentationMode: boolean;
  commandPaletteShown: boolean;
}

type KeyEventLike = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

const SIMPLE: ShortcutAction["type"][] = [
  "uiScaleIncrease",
  "uiScaleDecrease",
  "uiScaleReset",
  "fontSizeIncrease",
  "fontSizeDecrease",
  "togglePresentationMode",
];

export function resolveShortcut(event: KeyEventLike, ctx: ShortcutContext): ShortcutAction | null {
  const bound = (id: string) => matchesKeybinding(event, ctx.keybindings[id]);
  if (/^[1-9]$/.test(event.key) && matchesModifierGroup(event, ctx.modifierGroups.jumpToTab)) {
    return { type: "jumpToTab", index: Number(event.key) };
  }
  if (bound("commandPalette")) return { type: "commandPalette" };
  if (bound("toggleSidebar")) return { type: "toggleSidebar" };
  if (bound("newTemporaryTab")) return { type: "newTemporaryTab" };
  if (bound("closeWorkspace")) return ctx.hasActiveTab ? { type: "closeWorkspace" } : { type: "leave" };
  if (bound("popOutWorkspace")) return { type: "popOutWorkspace" };
  if (bound("previousTab")) return ctx.typingInTextField ? { type: "leave" } : { type: "previousTab" };
  if (bound("terminalSearch")) return { type: "terminalSearch" };
  for (const type of SIMPLE) if (bound(type)) return { type } as ShortcutAction;
  if (bound("toggleMinimalView")) return { type: "toggleMinimalView" };
  if (event.key === "Escape" && ctx.presentationMode && !ctx.commandPaletteShown) return { type: "exitPresentation" };
  if (bound("nextTab")) return ctx.typingInTextField ? { type: "leave" } : { type: "nextTab" };
  return null;
}
