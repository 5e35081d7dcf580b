import {
  defaultKeybindings,
  defaultModifierGroups,
  keybindingActions,
  modifierGroupActions,
  type ActionInfo,
  type Keybinding,
  type ModifierGroup,
} from "../../stores/keybindings";

// The shortcut list of the settings view: its rows, their comparison with the
// defaults, and what a key press means while a shortcut is being recorded.

export type ShortcutRow =
  | { kind: "binding"; action: ActionInfo }
  | { kind: "modifiers"; action: ActionInfo }
  | { kind: "spacer"; key: string };

/** Groups in list order; any other group sorts ahead of them. */
const GROUP_ORDER = ["general", "tabs", "panes", "font"];
const rank = (action: ActionInfo) => GROUP_ORDER.indexOf(action.group);

export function shortcutRows(): ShortcutRow[] {
  const actions = [
    ...keybindingActions.map((action) => ({ kind: "binding" as const, action })),
    ...modifierGroupActions.map((action) => ({ kind: "modifiers" as const, action })),
  ];
  // Array sort is stable: table order holds within a group.
  actions.sort((a, b) => rank(a.action) - rank(b.action));
  const rows: ShortcutRow[] = [];
  actions.forEach((row, i) => {
    if (i > 0 && row.action.group !== actions[i - 1].action.group) rows.push({ kind: "spacer", key: `spacer-${row.action.group}` });
    rows.push(row);
  });
  return rows;
}

const sameModifiers = (a: ModifierGroup, b: ModifierGroup) =>
  a.ctrl === b.ctrl && a.meta === b.meta && a.shift === b.shift && a.alt === b.alt;

export function isDefaultKeybinding(actionId: string, value: Keybinding | null | undefined): boolean {
  const fallback = defaultKeybindings[actionId] ?? null;
  if (!value || !fallback) return !value && !fallback;
  return value.key === fallback.key && sameModifiers(value, fallback);
}

export function isDefaultModifierGroup(actionId: string, value: ModifierGroup | null | undefined): boolean {
  const fallback = defaultModifierGroups[actionId] ?? null;
  if (!value || !fallback) return !value && !fallback;
  return sameModifiers(value, fallback);
}

type KeyPress = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

/** "ignore": keep recording, let the press through; "stop": end without change; "set": end with the value. */
export type Recorded<T> = { kind: "ignore" } | { kind: "stop" } | { kind: "set"; value: T | null };

const MODIFIER_KEYS = new Set(["Meta", "Control", "Shift", "Alt"]);

function modifiersOf(event: KeyPress): ModifierGroup {
  return { ctrl: event.ctrlKey, meta: event.metaKey, shift: event.shiftKey, alt: event.altKey };
}

function common(event: KeyPress): Recorded<never> | null {
  if (MODIFIER_KEYS.has(event.key)) return { kind: "ignore" };
  if (event.key === "Escape") return { kind: "stop" };
  if (event.key === "Backspace" || event.key === "Delete") return { kind: "set", value: null };
  return null;
}

export function recordKeybinding(event: KeyPress): Recorded<Keybinding> {
  return common(event) ?? { kind: "set", value: { key: event.key, ...modifiersOf(event) } };
}

export function recordModifierGroup(event: KeyPress): Recorded<ModifierGroup> {
  const decided = common(event);
  if (decided) return decided;
  const group = modifiersOf(event);
  return group.ctrl || group.meta || group.shift || group.alt ? { kind: "set", value: group } : { kind: "stop" };
}
