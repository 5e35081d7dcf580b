import type { Terminal } from "@xterm/xterm";

// The terminal tells its renderer about the selection after every scroll, at
// the next frame, also when nothing is selected; the DOM renderer answers each
// notice by redrawing every row at once, outside the terminal's own render
// pacing. While output scrolls, that doubled the pictures the web view paints.
// A notice that finds nothing selected, as before, is dropped: the rows
// already show no selection. A click leaves an empty selection behind (its
// start, with the end at the same cell) that stays until the next selection:
// it selects nothing either. The render service is xterm.js 6.0.0's own
// (pinned); re-check it when upgrading.

type Point = [number, number] | undefined;

interface SelectionState {
  start: Point;
  end: Point;
  columnSelectMode: boolean;
}

interface RenderService {
  _selectionState: SelectionState;
  handleSelectionChanged(start: Point, end: Point, columnSelectMode: boolean): void;
}

function renderServiceOf(terminal: Terminal): RenderService | undefined {
  const service = (terminal as unknown as { _core?: { _renderService?: Partial<RenderService> } })._core?._renderService;
  return service && typeof service.handleSelectionChanged === "function" && service._selectionState
    ? (service as RenderService)
    : undefined;
}

const selects = (start: Point, end: Point) => !!start && !!end && (start[0] !== end[0] || start[1] !== end[1]);

/** Drops the renderer's redraws for selection notices while nothing is or was selected; call once the terminal is open. */
export function skipEmptySelectionRepaints(terminal: Terminal): boolean {
  const service = renderServiceOf(terminal);
  if (!service) return false;
  const notify = service.handleSelectionChanged;
  service.handleSelectionChanged = (start, end, columnSelectMode) => {
    const state = service._selectionState;
    if (!selects(start, end) && !selects(state.start, state.end)) {
      Object.assign(state, { start, end, columnSelectMode });
      return;
    }
    notify.call(service, start, end, columnSelectMode);
  };
  return true;
}
