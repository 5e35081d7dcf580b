import type { Box } from "./findDropTarget";

// The decisions of a tab drag, apart from its effects: when a press becomes a
// drag, when a drag detaches the tab from its window, when a detached tab is
// back over its own bar, and what a release does.

export type DragPhase = "idle" | "pending" | "reorder" | "detached";

/** A press becomes a drag strictly beyond this distance. */
export const DRAG_START_PX = 5;
/** A reordering tab detaches strictly beyond this distance outside the bar. */
export const DETACH_PX = 40;
/** A detached tab counts as back over its bar within this band above and below it. */
export const RETURN_BAND_PX = 10;
/** The ghost window's margin around the tab, on every side. */
export const GHOST_MARGIN_PX = 16;
/** The window under a detached tab is looked up at most this often. */
export const WINDOW_LOOKUP_MS = 50;
/** Where a window with nothing left to show waits while its only tab is dragged. */
export const PARKED_POSITION = { x: -10000, y: -10000 } as const;

export interface Point {
  x: number;
  y: number;
}

export function passesDragStart(start: Point, point: Point): boolean {
  return Math.hypot(point.x - start.x, point.y - start.y) > DRAG_START_PX;
}

export function isBeyondDetach(point: Point, bar: Box): boolean {
  return (
    point.x < bar.left - DETACH_PX ||
    point.x > bar.right + DETACH_PX ||
    point.y < bar.top - DETACH_PX ||
    point.y > bar.bottom + DETACH_PX
  );
}

export function isInReturnBand(y: number, bar: Box): boolean {
  return y >= bar.top - RETURN_BAND_PX && y <= bar.bottom + RETURN_BAND_PX;
}

/** The phase after a pointer move, given where the pointer is. */
export function phaseAfterMove(
  phase: DragPhase,
  move: { start: Point; point: Point; bar: Box | null; canDetach: boolean },
): DragPhase {
  if (phase === "pending") return passesDragStart(move.start, move.point) ? "reorder" : "pending";
  if (phase === "reorder" && move.canDetach && move.bar && isBeyondDetach(move.point, move.bar)) return "detached";
  return phase;
}

/** The target a released tab moves before, or null when it stays where it is. */
export function reorderTarget(draggedId: string, target: string | null): string | null {
  return target !== null && target !== draggedId ? target : null;
}

export type DetachedDrop =
  | { kind: "return" }
  | { kind: "window"; label: string }
  | { kind: "nowhere" };

/** Where a detached tab lands on release: its own bar, another window, or its own new window. */
export function detachedDrop(returned: boolean, windowUnder: string | null, ownLabel: string): DetachedDrop {
  if (returned) return { kind: "return" };
  if (windowUnder !== null && windowUnder !== ownLabel) return { kind: "window", label: windowUnder };
  return { kind: "nowhere" };
}
