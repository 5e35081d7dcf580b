import type { PhysicalPosition } from "./shell/protocol";

/** Whether a drag position (physical pixels in the web view) lies on the element, edges included. */
export function isInsideElement(position: PhysicalPosition, element: HTMLElement): boolean {
  const rect = element.getBoundingClientRect();
  if (rect.width === 0 || rect.height === 0) return false;
  const ratio = window.devicePixelRatio || 1;
  const x = position.x / ratio;
  const y = position.y / ratio;
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}
