import { afterEach, describe, expect, it, vi } from "vitest";
import { installPrimaryPaste } from "./primaryPaste";

function pasteEvent(): Event {
  return new Event("paste", { bubbles: true, cancelable: true });
}

describe("installPrimaryPaste", () => {
  afterEach(() => {
    document.body.innerHTML = "";
    vi.useRealTimers();
  });

  function setup(selection: () => Promise<string>) {
    const element = document.createElement("div");
    const inner = document.createElement("textarea");
    element.appendChild(inner);
    document.body.appendChild(element);
    const pasted: string[] = [];
    const seenByTerminal: Event[] = [];
    installPrimaryPaste(element, (text) => pasted.push(text), selection);
    // The terminal's own handler, as xterm registers it on its text area.
    inner.addEventListener("paste", (event) => seenByTerminal.push(event));
    return { inner, pasted, seenByTerminal };
  }

  it("replaces the paste of a middle click by the primary selection", async () => {
    const { inner, pasted, seenByTerminal } = setup(() => Promise.resolve("from selection"));
    inner.dispatchEvent(new MouseEvent("mouseup", { button: 1, bubbles: true }));
    const event = pasteEvent();
    inner.dispatchEvent(event);
    await Promise.resolve();
    expect(event.defaultPrevented).toBe(true);
    expect(seenByTerminal).toHaveLength(0);
    expect(pasted).toEqual(["from selection"]);
  });

  it("leaves other pastes to the terminal: keyboard pastes, left clicks, a middle click already handled", async () => {
    vi.useFakeTimers();
    const read = vi.fn(() => Promise.resolve("from selection"));
    const { inner, pasted, seenByTerminal } = setup(read);
    inner.dispatchEvent(pasteEvent()); // Ctrl+Shift+V
    inner.dispatchEvent(new MouseEvent("mouseup", { button: 0, bubbles: true }));
    inner.dispatchEvent(pasteEvent());
    inner.dispatchEvent(new MouseEvent("mouseup", { button: 1, bubbles: true }));
    vi.runAllTimers(); // the release's own handling is over: a later paste is not its
    inner.dispatchEvent(pasteEvent());
    expect(seenByTerminal).toHaveLength(3);
    expect(read).not.toHaveBeenCalled();
    expect(pasted).toEqual([]);
  });

  it("pastes nothing for an empty selection and logs a failed read", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    for (const read of [() => Promise.resolve(""), () => Promise.reject("no display")]) {
      const { inner, pasted } = setup(read);
      inner.dispatchEvent(new MouseEvent("mouseup", { button: 1, bubbles: true }));
      inner.dispatchEvent(pasteEvent());
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(pasted).toEqual([]);
    }
    expect(errors).toHaveBeenCalledWith("Failed to read the primary selection:", "no display");
    errors.mockRestore();
  });
});
