import { Terminal } from "@xterm/xterm";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CURSOR_BLINK_HALF, CURSOR_HIDDEN_CLASS, CURSOR_IDLE_AFTER, CursorIdleAddon } from "./cursorIdle";
import { openInDocument } from "../../test/openTerminal";

let terminal: Terminal;

beforeEach(() => {
  vi.useFakeTimers();
  terminal = new Terminal({ cursorBlink: true, allowProposedApi: true });
  terminal.loadAddon(new CursorIdleAddon());
});
afterEach(() => {
  terminal.dispose();
  vi.useRealTimers();
});

async function written(data: string) {
  let parsed = false;
  terminal.write(data, () => (parsed = true));
  for (let i = 0; i < 10 && !parsed; i++) await vi.advanceTimersByTimeAsync(0);
  expect(parsed).toBe(true);
}

describe("cursor blink when idle", () => {
  it("stops after the idle time and blinks again on output, input and focus", async () => {
    const container = openInDocument(terminal);
    terminal.textarea!.focus();
    expect(terminal.options.cursorBlink).toBe(true);
    await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER - 100);
    expect(terminal.options.cursorBlink).toBe(true);
    await vi.advanceTimersByTimeAsync(100);
    expect(terminal.options.cursorBlink).toBe(false);

    await written("output");
    expect(terminal.options.cursorBlink).toBe(true);
    await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER);
    expect(terminal.options.cursorBlink).toBe(false);

    terminal.input("typed");
    expect(terminal.options.cursorBlink).toBe(true);
    await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER);
    expect(terminal.options.cursorBlink).toBe(false);

    terminal.textarea!.blur();
    terminal.textarea!.focus();
    expect(terminal.options.cursorBlink).toBe(true);
    container.remove();
  });

  it("leaves the option of an unfocused terminal alone: changing it makes the renderer rebuild its styles", async () => {
    const unfocused = new Terminal({ cursorBlink: false, allowProposedApi: true });
    unfocused.loadAddon(new CursorIdleAddon());
    for (let i = 0; i < 3; i++) {
      let parsed = false;
      unfocused.write("output", () => (parsed = true));
      while (!parsed) await vi.advanceTimersByTimeAsync(0);
      expect(unfocused.options.cursorBlink).toBe(false);
      await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER / 2);
    }
    unfocused.input("typed");
    expect(unfocused.options.cursorBlink).toBe(false);
    unfocused.dispose();
  });

  it("counts the idle time from the last activity, not the first", async () => {
    for (let i = 0; i < 4; i++) {
      await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER / 2);
      await written(".");
    }
    expect(terminal.options.cursorBlink).toBe(true);
    await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER - 1);
    expect(terminal.options.cursorBlink).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(terminal.options.cursorBlink).toBe(false);
  });

  it("leaves nothing running once the terminal is gone", async () => {
    terminal.dispose();
    expect(vi.getTimerCount()).toBe(0);
    document.body.dispatchEvent(new FocusEvent("focusin"));
  });

  it("blinks by a class on the rows only while focused, and runs no timer once idle or unfocused", async () => {
    const container = openInDocument(terminal);
    const rows = container.querySelector(".xterm-rows")!;
    const hidden = () => rows.classList.contains(CURSOR_HIDDEN_CLASS);
    expect(rows).not.toBeNull();
    terminal.textarea!.focus();

    const phases: boolean[] = [];
    for (let i = 0; i < 4; i++) {
      await vi.advanceTimersByTimeAsync(CURSOR_BLINK_HALF);
      phases.push(hidden());
    }
    expect(phases).toEqual([true, false, true, false]);

    // Typing shows the cursor at once, for a whole half period.
    await vi.advanceTimersByTimeAsync(CURSOR_BLINK_HALF);
    expect(hidden()).toBe(true);
    terminal.input("k");
    expect(hidden()).toBe(false);
    await vi.advanceTimersByTimeAsync(CURSOR_BLINK_HALF - 1);
    expect(hidden()).toBe(false);

    // Unfocused: shown, whatever comes.
    await vi.advanceTimersByTimeAsync(1);
    expect(hidden()).toBe(true);
    terminal.textarea!.blur();
    expect(hidden()).toBe(false);
    await written("output");
    await vi.advanceTimersByTimeAsync(CURSOR_BLINK_HALF * 3);
    expect(hidden()).toBe(false);

    // Idle: solid and nothing running.
    terminal.textarea!.focus();
    await vi.advanceTimersByTimeAsync(CURSOR_IDLE_AFTER);
    expect(terminal.options.cursorBlink).toBe(false);
    expect(hidden()).toBe(false);
    const timers = vi.spyOn(globalThis, "setTimeout");
    await vi.advanceTimersByTimeAsync(CURSOR_BLINK_HALF * 3);
    expect(timers).not.toHaveBeenCalled();
    expect(hidden()).toBe(false);
    container.remove();
  });
});
