import type { UnlistenFn } from "./event";
import { getCurrentWindow } from "./window";
import { DRAG_DROP, type DragDropPayload } from "./protocol";

/**
 * Files dragged from the desktop over this window's web view: enter (with
 * paths), over, drop (with paths) and leave, positions in physical pixels
 * relative to the web view.
 */
export function onDragDropEvent(handler: (event: DragDropPayload) => void): Promise<UnlistenFn> {
  return getCurrentWindow().listen<DragDropPayload>(DRAG_DROP, (e) => handler(e.payload));
}
