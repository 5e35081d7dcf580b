import { afterEach, describe, expect, it } from "vitest";
import {
  defaultKeybindings,
  defaultModifierGroups,
  formatKeybinding,
  formatModifierGroup,
  isTypingInTextField,
  keybindingActions,
  keybindingParts,
  matchesKeybinding,
  matchesModifierGroup,
  migrateKeybindings,
  modifierParts,
  plusKey,
  plusKeyFor,
  type Keybinding,
} from "./keybindings";

const key = (k: string, mods: Partial<Record<"meta" | "ctrl" | "shift" | "alt", boolean>> = {}) => ({
  key: k,
  metaKey: !!mods.meta,
  ctrlKey: !!mods.ctrl,
  shiftKey: !!mods.shift,
  altKey: !!mods.alt,
});
const bind = (k: string, mods: Partial<Omit<Keybinding, "key">> = {}): Keybinding => ({
  key: k,
  meta: false,
  ctrl: false,
  shift: false,
  alt: false,
  ...mods,
});

describe("defaults", () => {
  it("bind every action but minimal view, with the zoom keys on the layout's plus key", () => {
    expect(Object.keys(defaultKeybindings)).toEqual(keybindingActions.map((a) => a.id));
    expect(defaultKeybindings.toggleMinimalView).toBeNull();
    expect(defaultKeybindings.uiScaleIncrease).toEqual(bind(plusKey, { meta: true }));
    expect(plusKeyFor("de-AT")).toBe("+");
    expect(plusKeyFor("en-US")).toBe("=");
  });
});

describe("matchesKeybinding", () => {
  it.each([
    ["the bound key with its modifiers", key("k", { meta: true }), "commandPalette", true],
    ["an extra modifier", key("k", { meta: true, shift: true }), "commandPalette", false],
    ["a missing modifier", key("k"), "commandPalette", false],
    ["another key", key("j", { meta: true }), "commandPalette", false],
    ["the shifted form of = with shift", key("+", { meta: true, shift: true }), "fontSizeIncrease", true],
    ["the shifted form of - with shift", key("_", { meta: true, shift: true }), "fontSizeDecrease", true],
    ["the shifted form without a shift binding", key("_", { meta: true, shift: true }), "uiScaleDecrease", false],
    // With Shift held the page sees the letter in upper case.
    ["an upper-case letter with shift", key("O", { meta: true, shift: true }), "popOutWorkspace", true],
    ["arrow keys", key("ArrowLeft", { ctrl: true, alt: true }), "previousTab", true],
    ["an unbound action", key("m", { meta: true }), "toggleMinimalView", false],
  ])("%s", (_, event, action, expected) => {
    expect(matchesKeybinding(event, defaultKeybindings[action])).toBe(expected);
  });

  it("modifier groups compare the four modifiers only", () => {
    expect(matchesModifierGroup(key("3", { ctrl: true, alt: true }), defaultModifierGroups.jumpToTab)).toBe(true);
    expect(matchesModifierGroup(key("3", { ctrl: true }), defaultModifierGroups.jumpToTab)).toBe(false);
    expect(matchesModifierGroup(key("3", { meta: true }), null)).toBe(false);
  });
});

describe("display", () => {
  it.each([
    [bind("o", { meta: true, shift: true }), "Super+Shift+O", ["Super", "Shift", "O"]],
    [bind("ArrowLeft", { ctrl: true, alt: true }), "Ctrl+Alt+Left", ["Ctrl", "Alt", "Left"]],
    [bind("k", { alt: true, shift: true, meta: true, ctrl: true }), "Super+Ctrl+Alt+Shift+K", ["Super", "Ctrl", "Alt", "Shift", "K"]],
    [bind(" ", { ctrl: true }), "Ctrl+Space", ["Ctrl", "Space"]],
    [bind("Escape"), "Esc", ["Esc"]],
    [bind("Backspace"), "Backspace", ["Backspace"]],
    [bind("Enter"), "Enter", ["Enter"]],
    [null, "Unbound", []],
  ])("%j reads %s", (binding, text, parts) => {
    expect(formatKeybinding(binding)).toBe(text);
    expect(keybindingParts(binding)).toEqual(parts);
  });

  it("shows modifier groups in this platform's words", () => {
    expect(modifierParts(defaultModifierGroups.jumpToTab)).toEqual(["Ctrl", "Alt"]);
    expect(formatModifierGroup(defaultModifierGroups.jumpToPane)).toBe("Super");
    expect(formatModifierGroup(null)).toBe("Unbound");
    expect(modifierParts(null)).toEqual([]);
  });
});

describe("migrateKeybindings", () => {
  const defaults = defaultKeybindings;
  it.each([
    ["nothing stored gives the defaults", null, {}],
    ["a non-map gives the defaults", ["x"], {}],
    ["a binding without ctrl reads with ctrl false", { commandPalette: { key: "p", meta: true, shift: false, alt: false } }, { commandPalette: bind("p", { meta: true }) }],
    ["the former font increase becomes the default", { fontSizeIncrease: bind(plusKey, { meta: true }) }, { fontSizeIncrease: defaults.fontSizeIncrease }],
    ["the former font decrease becomes the default", { fontSizeDecrease: bind("-", { meta: true, ctrl: true }) }, { fontSizeDecrease: defaults.fontSizeDecrease }],
    ["previous tab on meta (ctrl not compared)", { previousTab: bind("ArrowLeft", { meta: true, ctrl: true }) }, { previousTab: defaults.previousTab }],
    ["previous tab on ctrl", { previousTab: bind("ArrowLeft", { ctrl: true }) }, { previousTab: defaults.previousTab }],
    ["previous tab on meta and shift", { previousTab: bind("ArrowLeft", { meta: true, shift: true }) }, { previousTab: defaults.previousTab }],
    ["next tab on ctrl", { nextTab: bind("ArrowRight", { ctrl: true }) }, { nextTab: defaults.nextTab }],
    ["a user's own alt binding stays", { previousTab: bind("ArrowLeft", { alt: true }) }, { previousTab: bind("ArrowLeft", { alt: true }) }],
    ["an unbound action stays unbound", { commandPalette: null }, { commandPalette: null }],
    ["unknown actions stay", { legacyThing: bind("q") }, { legacyThing: bind("q") }],
  ])("%s", (_, stored, expectedChanges) => {
    expect(migrateKeybindings(stored)).toEqual({ ...defaults, ...expectedChanges });
  });

  it("gives a fresh copy", () => {
    const migrated = migrateKeybindings(null);
    migrated.commandPalette!.key = "x";
    expect(defaultKeybindings.commandPalette!.key).toBe("k");
  });
});

describe("isTypingInTextField", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it.each([
    ["a text input", '<input id="f" type="text">', true],
    ["a search input", '<input id="f" type="search">', true],
    ["a checkbox", '<input id="f" type="checkbox">', false],
    ["a text area", '<textarea id="f"></textarea>', true],
    ["an editable element", '<div contenteditable="true"><p id="f" tabindex="0">x</p></div>', true],
    ["an element made not editable", '<div contenteditable="false"><span id="f" tabindex="0">x</span></div>', false],
    ["a terminal's own text area", '<div class="xterm"><textarea id="f"></textarea></div>', false],
    ["a button", '<button id="f">x</button>', false],
  ])("%s → %s", (_, html, expected) => {
    document.body.innerHTML = html;
    (document.getElementById("f") as HTMLElement).focus();
    expect(isTypingInTextField()).toBe(expected);
  });

  it("is false with nothing focused", () => {
    expect(isTypingInTextField()).toBe(false);
  });
});
