// Shortcuts as this platform names them. The shell reports the Super key as
// meta, so a binding's meta reads "Super"; the words are joined by "+".

/** The modifiers of a shortcut, as the key bindings and modifier groups hold them. */
interface Modifiers {
  meta: boolean;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

/** A key with its modifiers, as a key binding holds it. */
interface Keys extends Modifiers {
  key: string;
}

const KEY_NAMES: Record<string, string> = {
  ArrowLeft: "Left",
  ArrowRight: "Right",
  ArrowUp: "Up",
  ArrowDown: "Down",
  Backspace: "Backspace",
  Delete: "Delete",
  Enter: "Enter",
  Escape: "Esc",
  Tab: "Tab",
  PageUp: "Page Up",
  PageDown: "Page Down",
  " ": "Space",
  "+": "Plus",
};

/** The modifier words of a binding or group, in the order they are shown. */
export function modifierNames(group: Modifiers | null | undefined): string[] {
  if (!group) return [];
  const names: string[] = [];
  if (group.meta) names.push("Super");
  if (group.ctrl) names.push("Ctrl");
  if (group.alt) names.push("Alt");
  if (group.shift) names.push("Shift");
  return names;
}

/** The name of one key value: named keys by their word, letters in capitals. */
export function keyName(key: string): string {
  return KEY_NAMES[key] ?? (key.length === 1 ? key.toUpperCase() : key);
}

/** The words of a binding, modifiers first. */
export function keyNameParts(binding: Keys | null | undefined): string[] {
  if (!binding) return [];
  return [...modifierNames(binding), keyName(binding.key)];
}

/** "Super+Shift+K"; an absent binding reads "Unbound". */
export function formatKeyNames(binding: Keys | null | undefined): string {
  return binding ? keyNameParts(binding).join("+") : "Unbound";
}

/** "Super+Ctrl"; an absent group reads "Unbound". */
export function formatModifierNames(group: Modifiers | null | undefined): string {
  return group ? modifierNames(group).join("+") : "Unbound";
}

/** A label with its shortcut in brackets, or the bare label when the action is unbound. */
export function withShortcut(label: string, binding: Keys | null | undefined): string {
  return binding ? `${label} (${formatKeyNames(binding)})` : label;
}
