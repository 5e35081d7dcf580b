import { Terminal } from "@xterm/xterm";
import { describe, expect, it } from "vitest";
import { COUNTED_SEQUENCES, installCountClamp } from "./countClamp";

const COLS = 20;
const ROWS = 6;

function write(terminal: Terminal, data: string): Promise<void> {
  return new Promise((resolve) => terminal.write(data, resolve));
}

function snapshot(terminal: Terminal): string {
  const buffer = terminal.buffer.active;
  const lines: string[] = [];
  for (let i = 0; i < ROWS; i++) lines.push(buffer.getLine(buffer.baseY + i)!.translateToString());
  return `${lines.join("|")} @${buffer.cursorX},${buffer.cursorY}`;
}

/** A screen of numbered lines, the cursor amid them, the last character printed "x". */
const SETUP = Array.from({ length: ROWS }, (_, i) => `line ${i} abcdefghij`).join("\r\n") + "\x1b[3;5Hx";

function sequence(id: (typeof COUNTED_SEQUENCES)[number]["id"], count: number): string {
  return `\x1b[${count}${id.intermediates ?? ""}${id.final}`;
}

describe("installCountClamp", () => {
  it.each(COUNTED_SEQUENCES.map((s) => [`${s.id.intermediates ?? ""}${s.id.final}`, s] as const))(
    "a huge count of %s ends as a count of the screen's size does, without looping a billion times",
    async (_name, { id, extent }) => {
      const huge = new Terminal({ cols: COLS, rows: ROWS, allowProposedApi: true });
      expect(installCountClamp(huge)).toBe(true);
      const exact = new Terminal({ cols: COLS, rows: ROWS, allowProposedApi: true });
      const screen = extent === "rows" ? ROWS : extent === "cols" ? COLS : COLS * ROWS;
      // For the repeated character, a count with the same remainder in columns.
      const hugeCount = extent === "cells" ? screen + COLS * 50_000_000 + 3 : 1_000_000_000;
      const exactCount = extent === "cells" ? screen + 3 : screen;
      await write(huge, SETUP + sequence(id, hugeCount) + "END");
      await write(exact, SETUP + sequence(id, exactCount) + "END");
      expect(snapshot(huge)).toBe(snapshot(exact));
    },
  );

  it("leaves counts within the screen alone", async () => {
    const clamped = new Terminal({ cols: COLS, rows: ROWS, allowProposedApi: true });
    installCountClamp(clamped);
    const plain = new Terminal({ cols: COLS, rows: ROWS, allowProposedApi: true });
    const data = SETUP + "\x1b[2L\x1b[3P\x1b[2I\x1b[4b\x1b[1S";
    await write(clamped, data);
    await write(plain, data);
    expect(snapshot(clamped)).toBe(snapshot(plain));
  });
});
