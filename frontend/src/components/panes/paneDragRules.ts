import { getDropZone, type DropZone } from "../../lib/layoutTree";

// Where a dragged pane would land, decided from the panes' boxes on the page,
// and which windows can take a pane at all.

export interface PaneBox {
  id: string;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export type PaneHit = { kind: "pane"; paneId: string; zone: DropZone } | { kind: "self" } | { kind: "none" };

const contains = (box: PaneBox, x: number, y: number) => x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;

/** The pane under a page point (edges included): another pane with its zone, the dragged one itself, or none. */
export function paneHitAt(x: number, y: number, boxes: readonly PaneBox[], draggedId: string | null): PaneHit {
  const own = draggedId === null ? undefined : boxes.find((b) => b.id === draggedId);
  const other = boxes.find((b) => b.id !== draggedId && contains(b, x, y));
  if (other) {
    return { kind: "pane", paneId: other.id, zone: getDropZone(x - other.left, y - other.top, other.right - other.left, other.bottom - other.top) };
  }
  return own && contains(own, x, y) ? { kind: "self" } : { kind: "none" };
}

/**
 * Whether a window can take a pane: one that shows tabs and has one open (the
 * registry's global order lists it). A notes window, or a window left without
 * a tab, cannot; the pane then stays where it was.
 */
export function canReceivePane(label: string, globalOrder: readonly (readonly [string, string])[]): boolean {
  return !label.startsWith("notes-") && !label.startsWith("ghost-") && globalOrder.some(([owner]) => owner === label);
}
