import { describe, expect, it } from "vitest";
import { copyDefaultKeybindings, copyDefaultModifierGroups } from "../../stores/keybindings";
import { keyEvent } from "../../test/keys";
import { SHIFT_ENTER_ESCAPE, SHIFT_ENTER_NEWLINE, ctrlKeyBytes, decideTerminalKey, type KeySettings } from "./terminalKeys";

const settings = (shiftEnterMode: KeySettings["shiftEnterMode"] = "newline"): KeySettings => ({
  shiftEnterMode,
  keybindings: copyDefaultKeybindings(),
  modifierGroups: copyDefaultModifierGroups(),
});

const key = keyEvent;

describe("decideTerminalKey", () => {
  it.each([
    ["newline", SHIFT_ENTER_NEWLINE],
    ["escape-sequence", SHIFT_ENTER_ESCAPE],
  ] as const)("Shift+Enter in mode %s sends its bytes on key-down and keeps the key from the terminal", (mode, bytes) => {
    expect(decideTerminalKey(key("Enter", { shiftKey: true }), settings(mode), true)).toEqual({ kind: "swallow", send: bytes });
    expect(decideTerminalKey(key("Enter", { shiftKey: true }, "keyup"), settings(mode), true)).toEqual({ kind: "swallow" });
    expect(decideTerminalKey(key("Enter", { shiftKey: true }), settings(mode), false)).toEqual({ kind: "swallow" });
  });

  it("Shift+Enter with mode disabled, or with another modifier, is the terminal's", () => {
    expect(decideTerminalKey(key("Enter", { shiftKey: true }), settings("disabled"), true)).toEqual({ kind: "terminal" });
    expect(decideTerminalKey(key("Enter", { shiftKey: true, altKey: true }), settings(), true)).toEqual({ kind: "terminal" });
  });

  it("leaves bound shortcuts and jump digits to the application, everything else to the terminal", () => {
    const s = settings();
    expect(decideTerminalKey(key("k", { metaKey: true }), s, true).kind).toBe("application");
    expect(decideTerminalKey(key("3", { ctrlKey: true, altKey: true }), s, true).kind).toBe("application");
    expect(decideTerminalKey(key("3", { metaKey: true }), s, true).kind).toBe("application");
    expect(decideTerminalKey(key("0", { ctrlKey: true, altKey: true }), s, true).kind).toBe("terminal");
    expect(decideTerminalKey(key("c", { ctrlKey: true }), s, true).kind).toBe("terminal");
    expect(decideTerminalKey(key("Enter"), s, true).kind).toBe("terminal");
  });

  it("Super+A (⌘A) selects the whole terminal unless it is bound; other modifiers keep it the terminal's", () => {
    const s = settings();
    expect(decideTerminalKey(key("a", { metaKey: true }), s, true)).toEqual({ kind: "selectAll" });
    expect(decideTerminalKey(key("a", { ctrlKey: true }), s, true).kind).toBe("terminal");
    expect(decideTerminalKey(key("A", { metaKey: true, shiftKey: true }), s, true).kind).toBe("terminal");
    s.keybindings.commandPalette = { key: "a", meta: true, ctrl: false, shift: false, alt: false };
    expect(decideTerminalKey(key("a", { metaKey: true }), s, true).kind).toBe("application");
  });
});

describe("ctrlKeyBytes", () => {
  // Observed from an X terminal (US layout) with `od -c`: the key as the page
  // sees it (shifted keys arrive as their character) and the bytes sent.
  it.each([
    ["2", "\x00"], ["@", "\x00"], [" ", "\x00"], ["`", "\x00"],
    ["3", "\x1b"], ["[", "\x1b"], ["{", "\x1b"],
    ["4", "\x1c"], ["\\", "\x1c"], ["|", "\x1c"],
    ["5", "\x1d"], ["]", "\x1d"],
    ["6", "\x1e"], ["^", "\x1e"], ["~", "\x1e"],
    ["7", "\x1f"], ["/", "\x1f"], ["_", "\x1f"],
    ["8", "\x7f"], ["?", "\x7f"],
    ["1", "1"], ["9", "9"], ["0", "0"], ["-", "-"], ["=", "="], [";", ";"], ["'", "'"], [",", ","], [".", "."],
    ["!", "!"], ["(", "("], [")", ")"], ["+", "+"], [":", ":"], ["<", "<"], [">", ">"], ['"', '"'], ["#", "#"], ["*", "*"],
  ])("Ctrl with %j sends %j", (k, bytes) => {
    expect(ctrlKeyBytes(key(k, { ctrlKey: true }))).toBe(bytes);
  });

  it("leaves letters, named keys, other characters and other modifiers to the terminal", () => {
    for (const k of ["c", "C", "z", "Enter", "Tab", "ArrowUp", "F1", "é", "ß"]) expect(ctrlKeyBytes(key(k, { ctrlKey: true }))).toBeNull();
    expect(ctrlKeyBytes(key("/"))).toBeNull();
    expect(ctrlKeyBytes(key("/", { ctrlKey: true, altKey: true }))).toBeNull();
    expect(ctrlKeyBytes(key("/", { ctrlKey: true, metaKey: true }))).toBeNull();
  });

  it("the terminal decision sends the bytes on key-down only, and a bound shortcut stays the application's", () => {
    const s = settings();
    expect(decideTerminalKey(key("/", { ctrlKey: true }), s, true)).toEqual({ kind: "swallow", send: "\x1f" });
    expect(decideTerminalKey(key("/", { ctrlKey: true }, "keyup"), s, true)).toEqual({ kind: "swallow" });
    expect(decideTerminalKey(key("/", { ctrlKey: true }, "keypress"), s, true)).toEqual({ kind: "swallow" });
    s.keybindings.commandPalette = { key: "/", meta: false, ctrl: true, shift: false, alt: false };
    expect(decideTerminalKey(key("/", { ctrlKey: true }), s, true).kind).toBe("application");
  });
});
