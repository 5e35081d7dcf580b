import { describe, expect, it } from "vitest";
import { copyDefaultKeybindings, copyDefaultModifierGroups, plusKey } from "../../stores/keybindings";
import { keyEvent } from "../../test/keys";
import { resolveShortcut, type ShortcutContext } from "./shortcuts";

const ctx = (over: Partial<ShortcutContext> = {}): ShortcutContext => ({
  keybindings: copyDefaultKeybindings(),
  modifierGroups: copyDefaultModifierGroups(),
  hasActiveTab: true,
  typingInTextField: false,
  presentationMode: false,
  commandPaletteShown: false,
  ...over,
});

const key = (k: string, mods: Partial<KeyboardEvent> = {}) => keyEvent(k, mods);

describe("resolveShortcut", () => {
  it.each([
    [key("3", { ctrlKey: true, altKey: true }), { type: "jumpToTab", index: 3 }],
    [key("k", { metaKey: true }), { type: "commandPalette" }],
    [key("b", { metaKey: true }), { type: "toggleSidebar" }],
    [key("t", { metaKey: true }), { type: "newTemporaryTab" }],
    [key("w", { metaKey: true }), { type: "closeWorkspace" }],
    [key("O", { metaKey: true, shiftKey: true }), { type: "popOutWorkspace" }],
    [key("ArrowLeft", { ctrlKey: true, altKey: true }), { type: "previousTab" }],
    [key("f", { metaKey: true }), { type: "terminalSearch" }],
    [key(plusKey, { metaKey: true }), { type: "uiScaleIncrease" }],
    [key("-", { metaKey: true }), { type: "uiScaleDecrease" }],
    [key("0", { metaKey: true }), { type: "uiScaleReset" }],
    [key("_", { metaKey: true, shiftKey: true }), { type: "fontSizeDecrease" }],
    [key("P", { metaKey: true, shiftKey: true }), { type: "togglePresentationMode" }],
    [key("ArrowRight", { ctrlKey: true, altKey: true }), { type: "nextTab" }],
    [key("x"), null],
    [key("Escape"), null],
  ])("%j → %j", (event, action) => {
    expect(resolveShortcut(event, ctx())).toEqual(action);
  });

  it("checks in order: the first binding that matches wins", () => {
    const keybindings = copyDefaultKeybindings();
    // The same combination bound to two actions: the earlier one in the order takes it.
    keybindings.nextTab = { key: "b", meta: true, ctrl: false, shift: false, alt: false };
    expect(resolveShortcut(key("b", { metaKey: true }), ctx({ keybindings }))).toEqual({ type: "toggleSidebar" });
    // A jump digit is taken before any binding on the same keys.
    keybindings.commandPalette = { key: "1", meta: false, ctrl: true, shift: false, alt: true };
    expect(resolveShortcut(key("1", { ctrlKey: true, altKey: true }), ctx({ keybindings }))).toEqual({ type: "jumpToTab", index: 1 });
  });

  it("leaves keys alone where the action does not apply", () => {
    expect(resolveShortcut(key("w", { metaKey: true }), ctx({ hasActiveTab: false }))).toEqual({ type: "leave" });
    const typing = ctx({ typingInTextField: true });
    expect(resolveShortcut(key("ArrowLeft", { ctrlKey: true, altKey: true }), typing)).toEqual({ type: "leave" });
    expect(resolveShortcut(key("ArrowRight", { ctrlKey: true, altKey: true }), typing)).toEqual({ type: "leave" });
  });

  it("Escape ends presentation mode unless the command palette shows; minimal view only when bound", () => {
    expect(resolveShortcut(key("Escape"), ctx({ presentationMode: true }))).toEqual({ type: "exitPresentation" });
    expect(resolveShortcut(key("Escape"), ctx({ presentationMode: true, commandPaletteShown: true }))).toBeNull();
    const keybindings = copyDefaultKeybindings();
    keybindings.toggleMinimalView = { key: "m", meta: true, ctrl: false, shift: true, alt: false };
    expect(resolveShortcut(key("M", { metaKey: true, shiftKey: true }), ctx({ keybindings }))).toEqual({ type: "toggleMinimalView" });
  });
});
