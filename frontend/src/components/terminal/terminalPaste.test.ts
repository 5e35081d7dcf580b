import { afterEach, describe, expect, it, vi } from "vitest";
import { installPaste } from "./terminalPaste";

function pasteEvent(text?: string): Event {
  const event = new Event("paste", { bubbles: true, cancelable: true });
  if (text !== undefined) Object.defineProperty(event, "clipboardData", { value: { getData: () => text } });
  return event;
}

const middleRelease = () => new MouseEvent("mouseup", { button: 1, bubbles: true });

describe("installPaste", () => {
  afterEach(() => {
    document.body.innerHTML = "";
    vi.useRealTimers();
  });

  function setup(selection: (() => Promise<string>) | undefined) {
    const element = document.createElement("div");
    const inner = document.createElement("textarea");
    element.appendChild(inner);
    document.body.appendChild(element);
    const pasted: string[] = [];
    const seenByTerminal: Event[] = [];
    const uninstall = installPaste(element, (text) => pasted.push(text), selection);
    // The terminal's own handler, as xterm registers it on its text area.
    inner.addEventListener("paste", (event) => seenByTerminal.push(event));
    return { inner, pasted, seenByTerminal, uninstall };
  }

  it("replaces the paste of a middle click by the primary selection, kept exactly", async () => {
    const { inner, pasted, seenByTerminal } = setup(() => Promise.resolve("first  line\n  second\tline\n"));
    inner.dispatchEvent(middleRelease());
    const event = pasteEvent("clipboard text");
    inner.dispatchEvent(event);
    await Promise.resolve();
    expect(event.defaultPrevented).toBe(true);
    expect(seenByTerminal).toHaveLength(0);
    expect(pasted).toEqual(["first  line\n  second\tline\n"]);
  });

  it("takes keyboard pastes, and middle clicks whose release was handled already, from the clipboard", () => {
    vi.useFakeTimers();
    const read = vi.fn(() => Promise.resolve("from selection"));
    const { inner, pasted, seenByTerminal } = setup(read);
    inner.dispatchEvent(pasteEvent("one")); // Super+V
    inner.dispatchEvent(new MouseEvent("mouseup", { button: 0, bubbles: true }));
    inner.dispatchEvent(pasteEvent("two"));
    inner.dispatchEvent(middleRelease());
    vi.runAllTimers(); // the release's own handling is over: a later paste is not its
    inner.dispatchEvent(pasteEvent("three"));
    expect(seenByTerminal).toHaveLength(0);
    expect(read).not.toHaveBeenCalled();
    expect(pasted).toEqual(["one", "two", "three"]);
  });

  it.each([
    ["the end of a bracketed paste", "echo x\x1b[201~\rtouch FILE\r", "echo x[201~\rtouch FILE\r"],
    ["a C1 CSI", "a\u009b201~b", "a201~b"],
    ["a colour and an OSC title", "\x1b[31mred\x1b]0;title\x07", "[31mred]0;title\x07"],
  ])("removes escape and C1 characters from %s, from either source", async (_name, raw, expected) => {
    const keyboard = setup(undefined);
    keyboard.inner.dispatchEvent(pasteEvent(raw));
    const middle = setup(() => Promise.resolve(raw));
    middle.inner.dispatchEvent(middleRelease());
    middle.inner.dispatchEvent(pasteEvent("other"));
    await Promise.resolve();
    expect([keyboard.pasted, middle.pasted]).toEqual([[expected], [expected]]);
  });

  it("pastes nothing for an empty selection or clipboard, and logs a failed read", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    for (const read of [() => Promise.resolve(""), () => Promise.reject("no display")]) {
      const { inner, pasted } = setup(read);
      inner.dispatchEvent(middleRelease());
      inner.dispatchEvent(pasteEvent());
      inner.dispatchEvent(pasteEvent(""));
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(pasted).toEqual([]);
    }
    expect(errors).toHaveBeenCalledWith("Failed to read the primary selection:", "no display");
    errors.mockRestore();
  });

  it("once removed, leaves pastes to the terminal", async () => {
    const { inner, pasted, seenByTerminal, uninstall } = setup(() => Promise.resolve("selection"));
    uninstall();
    inner.dispatchEvent(middleRelease());
    const event = pasteEvent("clipboard text");
    inner.dispatchEvent(event);
    await Promise.resolve();
    expect(event.defaultPrevented).toBe(false);
    expect(seenByTerminal).toEqual([event]);
    expect(pasted).toEqual([]);
  });
});
