import type { IDisposable, IFunctionIdentifier, Terminal } from "@xterm/xterm";

// Output decides how often the terminal repeats an operation: the count of
// "insert lines", "scroll up", "forward tab", "repeat character" and their
// kin. The terminal loops that many times, so one `ESC[1000000000L` holds the
// page for minutes. Past the screen's size more repetitions change nothing
// (every line, column or cell is already affected), so counts are cut to it
// before the terminal's own handler runs. The handler sees the parser's
// parameters themselves (the public hook gets a copy), so the cut count is
// the one the terminal then uses.
// That hook is xterm.js 6.0.0's own (pinned); re-check it when upgrading.

type Extent = "rows" | "cols" | "cells";

interface SequenceCount {
  id: IFunctionIdentifier;
  extent: Extent;
}

export const COUNTED_SEQUENCES: SequenceCount[] = [
  { id: { final: "L" }, extent: "rows" }, // insert lines
  { id: { final: "M" }, extent: "rows" }, // delete lines
  { id: { final: "S" }, extent: "rows" }, // scroll up
  { id: { final: "T" }, extent: "rows" }, // scroll down
  { id: { final: "I" }, extent: "cols" }, // forward tab
  { id: { final: "Z" }, extent: "cols" }, // backward tab
  { id: { final: "@" }, extent: "cols" }, // insert characters
  { id: { final: "P" }, extent: "cols" }, // delete characters
  { id: { final: "X" }, extent: "cols" }, // erase characters
  { id: { intermediates: " ", final: "@" }, extent: "cols" }, // scroll left
  { id: { intermediates: " ", final: "A" }, extent: "cols" }, // scroll right
  { id: { intermediates: "'", final: "}" }, extent: "cols" }, // insert columns
  { id: { intermediates: "'", final: "~" }, extent: "cols" }, // delete columns
  { id: { final: "b" }, extent: "cells" }, // repeat the preceding character
];

interface ParserParams {
  params: Int32Array;
  length: number;
}

interface ParserCore {
  registerCsiHandler(id: IFunctionIdentifier, handler: (params: ParserParams) => boolean): IDisposable;
}

function coreOf(terminal: Terminal): ParserCore | undefined {
  const core = (terminal as unknown as { _core?: Partial<ParserCore> })._core;
  return typeof core?.registerCsiHandler === "function" ? (core as ParserCore) : undefined;
}

/**
 * The count cut to the screen. A repeated character past a full screen keeps
 * the count's remainder in columns, so that the cursor ends where it would.
 */
export function clampCount(count: number, extent: Extent, cols: number, rows: number): number {
  if (extent === "rows") return Math.min(count, rows);
  if (extent === "cols") return Math.min(count, cols);
  const screen = cols * rows;
  return count > screen ? screen + ((count - screen) % cols) : count;
}

/** Cuts the counts of the sequences above to the terminal's size; false when the terminal offers no hook. */
export function installCountClamp(terminal: Terminal): boolean {
  const core = coreOf(terminal);
  if (!core) return false;
  for (const { id, extent } of COUNTED_SEQUENCES) {
    core.registerCsiHandler(id, (params) => {
      if (params.length > 0) params.params[0] = clampCount(params.params[0], extent, terminal.cols, terminal.rows);
      // Not handled: the terminal's own handler runs next, with the cut count.
      return false;
    });
  }
  return true;
}
