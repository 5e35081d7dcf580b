import type { Keybinding, ModifierGroup } from "../stores/keybindings";

// Shortcuts in this platform's words: Ctrl, Super (the key bindings' meta),
// Shift and Alt, in that order, then the key, joined with "+".

const KEY_NAMES: Record<string, string> = {
  ArrowLeft: "←",
  ArrowRight: "→",
  ArrowUp: "↑",
  ArrowDown: "↓",
  Escape: "Esc",
  " ": "Space",
};

export function modifierNames(group: ModifierGroup | null | undefined): string[] {
  if (!group) return [];
  const names: string[] = [];
  if (group.ctrl) names.push("Ctrl");
  if (group.meta) names.push("Super");
  if (group.shift) names.push("Shift");
  if (group.alt) names.push("Alt");
  return names;
}

export function keyName(key: string): string {
  return KEY_NAMES[key] ?? (key.length === 1 ? key.toUpperCase() : key);
}

/** One name per key cap; empty for an unbound action. */
export function keybindingNames(binding: Keybinding | null | undefined): string[] {
  return binding ? [...modifierNames(binding), keyName(binding.key)] : [];
}

export function formatKeybindingNames(binding: Keybinding | null | undefined): string {
  return binding ? keybindingNames(binding).join("+") : "Unbound";
}
