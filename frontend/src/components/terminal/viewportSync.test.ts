import type { Terminal } from "@xterm/xterm";
import { afterEach, describe, expect, it, vi } from "vitest";
import { syncViewportOnRender } from "./viewportSync";
import { closeTerminals, openTerminal } from "../../test/openTerminal";

interface Viewport {
  _sync(ydisp?: number): void;
  scrollLines(disp: number): void;
}

afterEach(closeTerminals);

/** An open terminal of five rows, its viewport's own sync watched, then hooked. */
function openHooked() {
  const opened = openTerminal({ rows: 5, cols: 20 });
  const viewport = (opened as unknown as { _core: { _viewport: Viewport } })._core._viewport;
  const sync = vi.spyOn(viewport, "_sync");
  const scrollLines = vi.spyOn(viewport, "scrollLines");
  expect(syncViewportOnRender(opened)).toBe(true);
  const scrollSyncs = () => sync.mock.calls.filter((args) => args.length === 0).length;
  const scroll = (lines: number) =>
    new Promise<void>((resolve) => opened.write("line\r\n".repeat(lines), resolve));
  return { opened, sync, scrollLines, scrollSyncs, scroll };
}

describe("the scrollbar follows the buffer when the rows are drawn", () => {
  it("takes a flood's scrolls in once, at the next render, and its own queued syncs at once", async () => {
    const { opened, sync, scrollSyncs, scroll } = openHooked();
    await scroll(40);
    expect(scrollSyncs()).toBe(0);
    await new Promise<void>((resolve) => {
      const once = opened.onRender(() => {
        once.dispose();
        resolve();
      });
      opened.refresh(0, 4);
    });
    expect(scrollSyncs()).toBe(1);

    sync.mockClear();
    (opened as unknown as { _core: { _viewport: Viewport } })._core._viewport._sync(3);
    expect(sync.mock.calls).toEqual([[3]]);
  });

  it("is brought in line before the wheel, a press on the scrollbar or a scroll by lines reads it", async () => {
    const { opened, sync, scrollLines, scrollSyncs, scroll } = openHooked();
    const readers: [name: string, read: () => void][] = [
      ["wheel", () => opened.element!.querySelector(".xterm-scrollable-element")!.dispatchEvent(new WheelEvent("wheel", { bubbles: true }))],
      ["press", () => opened.element!.querySelector(".xterm-scrollable-element")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }))],
      ["scroll by lines", () => opened.scrollLines(-1)],
    ];
    for (const [name, read] of readers) {
      sync.mockClear();
      scrollLines.mockClear();
      await scroll(10);
      read();
      expect(scrollSyncs(), name).toBe(1);
      read();
      expect(scrollSyncs(), `${name}, nothing new`).toBe(1);
    }
    // The scroll by lines saw the scrollbar in line.
    const syncedAt = sync.mock.invocationCallOrder.at(-1)!;
    expect(scrollLines.mock.invocationCallOrder[0]).toBeGreaterThan(syncedAt);
  });

  it("leaves a terminal without the hook alone", () => {
    expect(syncViewportOnRender({} as Terminal)).toBe(false);
  });
});
