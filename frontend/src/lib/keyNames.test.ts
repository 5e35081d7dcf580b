import { describe, expect, it } from "vitest";
import type { Keybinding } from "../stores/keybindings";
import { formatKeyNames, formatModifierNames, withShortcut } from "./keyNames";

const bind = (key: string, mods: Partial<Omit<Keybinding, "key">> = {}): Keybinding => ({
  key,
  meta: false,
  ctrl: false,
  shift: false,
  alt: false,
  ...mods,
});

describe("key names", () => {
  it.each([
    [bind("b", { meta: true }), "Super+B"],
    [bind("k", { meta: true, shift: true }), "Super+Shift+K"],
    [bind("ArrowLeft", { ctrl: true, alt: true }), "Ctrl+Alt+Left"],
    [bind("=", { meta: true }), "Super+="],
    [bind("+", { ctrl: true }), "Ctrl+Plus"],
    [bind(" ", { shift: true }), "Shift+Space"],
    [bind("Escape"), "Esc"],
    [bind("F5"), "F5"],
    [null, "Unbound"],
  ])("%j reads %s", (binding, words) => {
    expect(formatKeyNames(binding)).toBe(words);
  });

  it("names modifier groups and leaves unbound labels bare", () => {
    expect(formatModifierNames({ meta: true, ctrl: true, shift: false, alt: false })).toBe("Super+Ctrl");
    expect(formatModifierNames(null)).toBe("Unbound");
    expect(withShortcut("Hide sidebar", bind("b", { meta: true }))).toBe("Hide sidebar (Super+B)");
    expect(withShortcut("Hide sidebar", null)).toBe("Hide sidebar");
  });
});
