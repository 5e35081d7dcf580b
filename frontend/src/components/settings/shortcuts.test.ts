import { describe, expect, it } from "vitest";
import { defaultKeybindings } from "../../stores/keybindings";
import { firstIntersecting } from "./scrollSpy";
import { formatSeconds } from "./sections";
import { isDefaultKeybinding, isDefaultModifierGroup, recordKeybinding, recordModifierGroup, shortcutRows } from "./shortcuts";

const press = (key: string, mods: { meta?: boolean; ctrl?: boolean; shift?: boolean; alt?: boolean } = {}) => ({
  key, metaKey: !!mods.meta, ctrlKey: !!mods.ctrl, shiftKey: !!mods.shift, altKey: !!mods.alt,
});

describe("recording a shortcut", () => {
  it.each([
    ["Shift alone is ignored", press("Shift", { shift: true }), { kind: "ignore" }],
    ["Control alone is ignored", press("Control", { ctrl: true }), { kind: "ignore" }],
    ["Shift+O takes shift with the key O", press("O", { shift: true }), { kind: "set", value: { key: "O", meta: false, ctrl: false, shift: true, alt: false } }],
    ["Super+J", press("j", { meta: true }), { kind: "set", value: { key: "j", meta: true, ctrl: false, shift: false, alt: false } }],
    ["Escape changes nothing", press("Escape"), { kind: "stop" }],
    ["Backspace unbinds", press("Backspace"), { kind: "set", value: null }],
    ["Delete unbinds", press("Delete", { ctrl: true }), { kind: "set", value: null }],
  ])("key binding: %s", (_, event, outcome) => {
    expect(recordKeybinding(event)).toEqual(outcome);
  });

  it.each([
    ["a plain key changes nothing", press("a"), { kind: "stop" }],
    ["Alt alone is ignored", press("Alt", { alt: true }), { kind: "ignore" }],
    ["Ctrl+Shift+5 takes the modifiers", press("5", { ctrl: true, shift: true }), { kind: "set", value: { ctrl: true, meta: false, shift: true, alt: false } }],
    ["Delete unbinds", press("Delete"), { kind: "set", value: null }],
  ])("digit shortcut: %s", (_, event, outcome) => {
    expect(recordModifierGroup(event)).toEqual(outcome);
  });
});

describe("comparing with the defaults", () => {
  const bind = (key: string, mods = {}) => ({ key, meta: false, ctrl: false, shift: false, alt: false, ...mods });
  it.each([
    ["commandPalette", { ...defaultKeybindings.commandPalette! }, true],
    ["commandPalette", bind("k", { meta: true, shift: true }), false],
    ["commandPalette", bind("j", { meta: true }), false],
    ["commandPalette", null, false],
    ["toggleMinimalView", null, true],
    ["toggleMinimalView", bind("m", { ctrl: true }), false],
  ])("%s with %j is the default: %s", (id, value, same) => {
    expect(isDefaultKeybinding(id, value)).toBe(same);
  });

  it.each([
    ["jumpToTab", { ctrl: true, meta: false, shift: false, alt: true }, true],
    ["jumpToTab", { ctrl: true, meta: false, shift: true, alt: true }, false],
    ["jumpToPane", null, false],
  ])("%s with %j is the default: %s", (id, value, same) => {
    expect(isDefaultModifierGroup(id, value)).toBe(same);
  });
});

describe("the shortcut list", () => {
  it("shows the view group first, then general, tabs, panes and font, table order within each, spacers between", () => {
    const rows = shortcutRows().map((r) => (r.kind === "spacer" ? "|" : r.action.label));
    expect(rows).toEqual([
      "Zoom In", "Zoom Out", "Reset Zoom", "|",
      "Command Palette", "Toggle Sidebar", "Find in Terminal", "Presentation Mode", "Minimal View", "|",
      "New Tab", "Close Tab", "Pop Out Tab", "Previous Tab", "Next Tab", "Jump to Tab (1-9)", "|",
      "Focus Pane Up", "Focus Pane Down", "Focus Pane Left", "Focus Pane Right", "Jump to Pane (1-9)", "|",
      "Increase Terminal Font", "Decrease Terminal Font",
    ]);
  });
});

describe("section navigation", () => {
  const order = ["a", "b", "c", "d"];
  it.each([
    [[], null],
    [["c"], "c"],
    [["d", "b"], "b"],
    [["a", "b", "c", "d"], "a"],
  ])("with %j intersecting the active section is %s", (intersecting, active) => {
    expect(firstIntersecting(order, new Set(intersecting))).toBe(active);
  });
});

describe("formatSeconds", () => {
  it.each([
    [2, "2s"],
    [0.5, "0.5s"],
    [4.5, "4.5s"],
    [5, "5s"],
  ])("%s reads %s", (value, text) => {
    expect(formatSeconds(value)).toBe(text);
  });
});
