import { END_OF_TABS } from "../../stores/workspaceStore";

// Where a tab dropped at a page point lands in a bar: before a tab (its id),
// after the last tab (END_OF_TABS), or nowhere (null).

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface TabBox extends Box {
  id: string;
}

/** Slack on either side of the dragged tab within which a drop changes nothing. */
const OWN_TAB_SLACK_PX = 4;

const contains = (box: Box, x: number, y: number) =>
  x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;

export function findDropTarget(
  x: number,
  y: number,
  draggedId: string | null,
  tabs: readonly TabBox[],
  bar: Box | null,
): string | null {
  const dragged = draggedId === null ? undefined : tabs.find((t) => t.id === draggedId);
  if (dragged && contains({ ...dragged, left: dragged.left - OWN_TAB_SLACK_PX, right: dragged.right + OWN_TAB_SLACK_PX }, x, y)) {
    return null;
  }
  const others = tabs.filter((t) => t !== dragged).sort((a, b) => a.left - b.left);
  const hit = others.find((t) => contains(t, x, y));
  if (hit) return hit.id;
  if (!bar || !contains(bar, x, y)) return null;
  // Left of the first tab or in a gap: the tab to the right; past the last: the end.
  return others.find((t) => x <= t.right)?.id ?? END_OF_TABS;
}

/** The boxes of a bar's tabs, read from the page. */
export function measureTabs(bar: HTMLElement): TabBox[] {
  return [...bar.querySelectorAll<HTMLElement>("[data-workspace-id]")].map((el) => {
    const { left, right, top, bottom } = el.getBoundingClientRect();
    return { id: el.dataset.workspaceId ?? "", left, right, top, bottom };
  });
}

/** findDropTarget over a bar element as it is drawn now. */
export function findDropTargetIn(bar: HTMLElement | null, x: number, y: number, draggedId: string | null): string | null {
  if (!bar) return null;
  return findDropTarget(x, y, draggedId, measureTabs(bar), bar.getBoundingClientRect());
}
