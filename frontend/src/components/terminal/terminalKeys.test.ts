import { describe, expect, it } from "vitest";
import { copyDefaultKeybindings, copyDefaultModifierGroups } from "../../stores/keybindings";
import { keyEvent } from "../../test/keys";
import { SHIFT_ENTER_ESCAPE, SHIFT_ENTER_NEWLINE, decideTerminalKey, type KeySettings } from "./terminalKeys";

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
