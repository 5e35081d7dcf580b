// Where the colour popovers of the rows go, in window pixels.

export interface Box {
  top: number;
  left: number;
  right: number;
  bottom: number;
}

export interface Size {
  width: number;
  height: number;
}

const EDGE = 8;
const GAP = 4;

/** Beside a project's border: right of it, else left; kept 8 pixels inside the window. */
export function placeBeside(trigger: Box, popover: Size, view: Size): { top: number; left: number } {
  let top = trigger.top;
  let left = trigger.right + GAP;
  if (top + popover.height > view.height - EDGE) top = view.height - EDGE - popover.height;
  if (left + popover.width > view.width) left = trigger.left - GAP - popover.width;
  return { top: Math.max(EDGE, top), left: Math.max(EDGE, left) };
}

/** Under a group's colour button, else above it; kept 8 pixels inside the window. */
export function placeUnder(trigger: Box, popover: Size, view: Size): { top: number; left: number } {
  let top = trigger.bottom + GAP;
  let left = trigger.left;
  if (top + popover.height > view.height) top = trigger.top - GAP - popover.height;
  if (left + popover.width > view.width - EDGE) left = view.width - EDGE - popover.width;
  return { top: Math.max(EDGE, top), left: Math.max(EDGE, left) };
}
