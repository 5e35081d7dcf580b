import { Terminal } from "@xterm/xterm";
import { describe, expect, it } from "vitest";
import { ScrollStateAddon } from "./scrollState";

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

describe("ScrollStateAddon", () => {
  it("reports whether the view is at the bottom while watched, and nothing after", async () => {
    const terminal = new Terminal({ cols: 20, rows: 5, scrollback: 100 });
    const scroll = new ScrollStateAddon();
    terminal.loadAddon(scroll);
    await new Promise<void>((resolve) => terminal.write("line\r\n".repeat(30), resolve));
    const seen: boolean[] = [];
    const watch = scroll.watch((atBottom) => seen.push(atBottom));
    await nextFrame();
    terminal.scrollLines(-3);
    terminal.scrollLines(-1);
    await nextFrame();
    terminal.scrollToBottom();
    await nextFrame();
    // One report per frame, however often it scrolled.
    expect(seen).toEqual([true, false, true]);

    watch.dispose();
    terminal.scrollLines(-3);
    await nextFrame();
    expect(seen).toHaveLength(3);
    terminal.dispose();
  });
});
