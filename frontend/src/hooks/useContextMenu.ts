import { useCallback, useLayoutEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { useClickOutside } from "./useClickOutside";

export interface MenuPosition {
  x: number;
  y: number;
}

/**
 * Where a menu of the given size opened at the pointer goes: moved up by its
 * height and left by its width when it would leave the window, never past
 * the window's top-left corner.
 */
export function placeMenu(
  pointer: MenuPosition,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): MenuPosition {
  let { x, y } = pointer;
  if (x + size.width > viewport.width) x -= size.width;
  if (y + size.height > viewport.height) y -= size.height;
  return { x: Math.max(0, x), y: Math.max(0, y) };
}

/** A context menu that opens at the pointer on a right click and closes on a press outside it. */
export function useContextMenu<T extends HTMLElement = HTMLDivElement>() {
  const [position, setPosition] = useState<MenuPosition | null>(null);
  const menuRef = useRef<T | null>(null);

  const open = useCallback((event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setPosition({ x: event.clientX, y: event.clientY });
  }, []);
  /** Opens at a given place, as when one menu hands over to another. */
  const openAt = useCallback((at: MenuPosition) => setPosition(at), []);
  const close = useCallback(() => setPosition(null), []);

  // Once drawn, the menu is kept inside the window.
  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!position || !menu) return;
    const rect = menu.getBoundingClientRect();
    const placed = placeMenu(position, rect, { width: window.innerWidth, height: window.innerHeight });
    if (placed.x !== position.x || placed.y !== position.y) setPosition(placed);
  }, [position]);

  useClickOutside([menuRef], close, position !== null);

  return { position, isOpen: position !== null, open, openAt, close, menuRef };
}
