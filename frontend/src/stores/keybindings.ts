// Rebindable shortcuts: the actions with their defaults, matching of key
// events, display of combinations, and the migration of bindings saved by
// older versions. The shell reports the Super key as meta, so the meta
// defaults are the Super key on Linux.

import { formatKeyNames, formatModifierNames, keyNameParts, modifierNames } from "../lib/keyNames";

export interface Keybinding {
  /** The key event's key value ("k", "ArrowLeft", "-", "0", ...). */
  key: string;
  meta: boolean;
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
}

/** Modifiers that, with a digit 1 to 9, form a family of shortcuts. */
export interface ModifierGroup {
  ctrl: boolean;
  meta: boolean;
  shift: boolean;
  alt: boolean;
}

export type KeybindingMap = Record<string, Keybinding | null>;
export type ModifierGroupMap = Record<string, ModifierGroup | null>;

export type KeybindingGroup = "general" | "tabs" | "panes" | "view" | "font";

export interface ActionInfo {
  id: string;
  label: string;
  group: KeybindingGroup;
}

type KeyEventLike = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

/** The zoom-in key: "+" on German keyboards, where it needs no shift. */
export function plusKeyFor(language: string): string {
  return language.startsWith("de") ? "+" : "=";
}

export const plusKey = plusKeyFor(typeof navigator === "undefined" ? "" : navigator.language ?? "");

/** In the order the settings view lists them within a group. */
export const keybindingActions: readonly ActionInfo[] = [
  { id: "commandPalette", label: "Command Palette", group: "general" },
  { id: "toggleSidebar", label: "Toggle Sidebar", group: "general" },
  { id: "terminalSearch", label: "Find in Terminal", group: "general" },
  { id: "newTemporaryTab", label: "New Tab", group: "tabs" },
  { id: "closeWorkspace", label: "Close Tab", group: "tabs" },
  { id: "popOutWorkspace", label: "Pop Out Tab", group: "tabs" },
  { id: "previousTab", label: "Previous Tab", group: "tabs" },
  { id: "nextTab", label: "Next Tab", group: "tabs" },
  { id: "paneFocusUp", label: "Focus Pane Up", group: "panes" },
  { id: "paneFocusDown", label: "Focus Pane Down", group: "panes" },
  { id: "paneFocusLeft", label: "Focus Pane Left", group: "panes" },
  { id: "paneFocusRight", label: "Focus Pane Right", group: "panes" },
  { id: "uiScaleIncrease", label: "Zoom In", group: "view" },
  { id: "uiScaleDecrease", label: "Zoom Out", group: "view" },
  { id: "uiScaleReset", label: "Reset Zoom", group: "view" },
  { id: "fontSizeIncrease", label: "Increase Terminal Font", group: "font" },
  { id: "fontSizeDecrease", label: "Decrease Terminal Font", group: "font" },
  { id: "togglePresentationMode", label: "Presentation Mode", group: "general" },
  { id: "toggleMinimalView", label: "Minimal View", group: "general" },
];

export const modifierGroupActions: readonly ActionInfo[] = [
  { id: "jumpToTab", label: "Jump to Tab (1-9)", group: "tabs" },
  { id: "jumpToPane", label: "Jump to Pane (1-9)", group: "panes" },
];

function bind(key: string, mods: Partial<Omit<Keybinding, "key">> = {}): Keybinding {
  return { key, meta: false, ctrl: false, shift: false, alt: false, ...mods };
}

export const defaultKeybindings: Readonly<KeybindingMap> = {
  commandPalette: bind("k", { meta: true }),
  toggleSidebar: bind("b", { meta: true }),
  terminalSearch: bind("f", { meta: true }),
  newTemporaryTab: bind("t", { meta: true }),
  closeWorkspace: bind("w", { meta: true }),
  popOutWorkspace: bind("o", { meta: true, shift: true }),
  previousTab: bind("ArrowLeft", { ctrl: true, alt: true }),
  nextTab: bind("ArrowRight", { ctrl: true, alt: true }),
  paneFocusUp: bind("ArrowUp", { meta: true }),
  paneFocusDown: bind("ArrowDown", { meta: true }),
  paneFocusLeft: bind("ArrowLeft", { meta: true }),
  paneFocusRight: bind("ArrowRight", { meta: true }),
  uiScaleIncrease: bind(plusKey, { meta: true }),
  uiScaleDecrease: bind("-", { meta: true }),
  uiScaleReset: bind("0", { meta: true }),
  fontSizeIncrease: bind(plusKey, { meta: true, shift: true }),
  fontSizeDecrease: bind("-", { meta: true, shift: true }),
  togglePresentationMode: bind("p", { meta: true, shift: true }),
  toggleMinimalView: null,
};

export const defaultModifierGroups: Readonly<ModifierGroupMap> = {
  jumpToTab: { ctrl: true, meta: false, shift: false, alt: true },
  jumpToPane: { ctrl: false, meta: true, shift: false, alt: false },
};

function copyMap<T extends object>(map: Readonly<Record<string, T | null>>): Record<string, T | null> {
  return Object.fromEntries(Object.entries(map).map(([id, v]) => [id, v ? { ...v } : null]));
}

export function copyDefaultKeybindings(): KeybindingMap {
  return copyMap(defaultKeybindings);
}

export function copyDefaultModifierGroups(): ModifierGroupMap {
  return copyMap(defaultModifierGroups);
}

/** The key a shifted key event reports for a binding's key. */
const SHIFTED_KEYS: Record<string, string> = { "=": "+", "-": "_" };

function sameKey(eventKey: string, binding: Keybinding): boolean {
  if (eventKey === binding.key) return true;
  if (binding.shift && SHIFTED_KEYS[binding.key] === eventKey) return true;
  // With Shift (or Caps Lock) a letter arrives in upper case.
  return eventKey.length === 1 && binding.key.length === 1 && eventKey.toLowerCase() === binding.key.toLowerCase();
}

export function matchesKeybinding(event: KeyEventLike, binding: Keybinding | null | undefined): boolean {
  if (!binding) return false;
  return (
    sameKey(event.key, binding) &&
    event.metaKey === binding.meta &&
    event.ctrlKey === binding.ctrl &&
    event.shiftKey === binding.shift &&
    event.altKey === binding.alt
  );
}

/** The modifiers alone; the caller reads the digit. */
export function matchesModifierGroup(event: KeyEventLike, group: ModifierGroup | null | undefined): boolean {
  if (!group) return false;
  return (
    event.metaKey === group.meta &&
    event.ctrlKey === group.ctrl &&
    event.shiftKey === group.shift &&
    event.altKey === group.alt
  );
}

// Shown in this platform's words, through the one formatter every label uses.
export const modifierParts = modifierNames;
export const keybindingParts = keyNameParts;
export const formatKeybinding = formatKeyNames;
export const formatModifierGroup = formatModifierNames;

const NON_TEXT_INPUTS = new Set([
  "button",
  "checkbox",
  "color",
  "file",
  "hidden",
  "image",
  "radio",
  "range",
  "reset",
  "submit",
]);

function isEditable(element: Element): boolean {
  if ((element as HTMLElement).isContentEditable) return true;
  const host = element.closest("[contenteditable]");
  return host !== null && host.getAttribute("contenteditable") !== "false";
}

/** True while the focus is in a text field of the page (a terminal does not count). */
export function isTypingInTextField(): boolean {
  const element = document.activeElement;
  if (!element || element.closest(".xterm")) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(element.type);
  return isEditable(element);
}

function isFormerTabDefault(binding: Keybinding, key: string): boolean {
  if (binding.key !== key || binding.alt) return false;
  const metaOnly = binding.meta && !binding.shift;
  const ctrlOnly = binding.ctrl && !binding.meta && !binding.shift;
  const metaShift = binding.meta && binding.shift && !binding.ctrl;
  return metaOnly || ctrlOnly || metaShift;
}

/**
 * The stored bindings over the defaults (unknown actions kept), with the
 * defaults of older versions replaced by the current ones.
 */
export function migrateKeybindings(stored: unknown): KeybindingMap {
  const saved = stored && typeof stored === "object" && !Array.isArray(stored) ? (stored as KeybindingMap) : {};
  const merged: KeybindingMap = { ...copyDefaultKeybindings(), ...saved };
  for (const [id, entry] of Object.entries(merged)) {
    if (!entry) continue;
    const binding: Keybinding = { ...entry, ctrl: entry.ctrl ?? false };
    const oldFontShortcut = binding.meta && !binding.shift && !binding.alt;
    let migrated = binding;
    if (id === "fontSizeIncrease" && binding.key === plusKey && oldFontShortcut) migrated = { ...defaultKeybindings.fontSizeIncrease! };
    else if (id === "fontSizeDecrease" && binding.key === "-" && oldFontShortcut) migrated = { ...defaultKeybindings.fontSizeDecrease! };
    else if (id === "previousTab" && isFormerTabDefault(binding, "ArrowLeft")) migrated = { ...defaultKeybindings.previousTab! };
    else if (id === "nextTab" && isFormerTabDefault(binding, "ArrowRight")) migrated = { ...defaultKeybindings.nextTab! };
    merged[id] = migrated;
  }
  return merged;
}
