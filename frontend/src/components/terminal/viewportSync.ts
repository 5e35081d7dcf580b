import type { Terminal } from "@xterm/xterm";
import { deferToRender } from "./renderDeferred";

// The viewport brings its scrollbar in line with the buffer at every scroll,
// at once: a flood scrolls once per line, and each time the scrollbar's
// dimensions and position are built anew. That took half of the time `cat`
// spends in the terminal. The scrollbar now follows the buffer when the rows
// are drawn, in the same picture (while output floods in, that is as seldom
// as the rows); whatever reads its position first (the wheel, a press on the
// scrollbar, a scroll by lines) brings it in line before. The viewport is
// xterm.js 6.0.0's own (pinned); re-check it when upgrading.

interface Viewport {
  /** Called without arguments by the buffer's scroll, with one by the viewport's own queued sync. */
  _sync(ydisp?: number): void;
  scrollLines(disp: number): void;
  scrollToLine(line: number, disableSmoothScroll?: boolean): void;
}

function viewportOf(terminal: Terminal): Viewport | undefined {
  const viewport = (terminal as unknown as { _core?: { _viewport?: Partial<Viewport> } })._core?._viewport;
  return typeof viewport?._sync === "function" &&
    typeof viewport.scrollLines === "function" &&
    typeof viewport.scrollToLine === "function"
    ? (viewport as Viewport)
    : undefined;
}

/** Makes the scrollbar follow the buffer's scrolls when the rows are drawn; call once the terminal is open. */
export function syncViewportOnRender(terminal: Terminal): boolean {
  const viewport = viewportOf(terminal);
  const element = terminal.element;
  if (!viewport || !element) return false;
  const sync = viewport._sync;
  const { scrollLines, scrollToLine } = viewport;
  // Before the scrollbar's own handlers, which sit inside the terminal's element.
  const options = { capture: true, passive: true };
  // A scroll marks rows to draw, so a render follows each (also when the
  // terminal shows again after being hidden).
  const deferred = deferToRender(
    terminal,
    () => sync.call(viewport),
    () => element.removeEventListener("wheel", deferred.catchUp, options),
    () => element.removeEventListener("mousedown", deferred.catchUp, options),
  );
  viewport._sync = function (...args: [ydisp?: number]) {
    if (args.length > 0) sync.apply(viewport, args);
    else deferred.mark();
  };
  viewport.scrollLines = (disp) => {
    deferred.catchUp();
    scrollLines.call(viewport, disp);
  };
  viewport.scrollToLine = (line, disableSmoothScroll) => {
    deferred.catchUp();
    scrollToLine.call(viewport, line, disableSmoothScroll);
  };
  element.addEventListener("wheel", deferred.catchUp, options);
  element.addEventListener("mousedown", deferred.catchUp, options);
  return true;
}
