import { useLayoutEffect, useRef, type RefObject } from "react";

// Places a pop-up fixed beside its anchor, flipping above or below and kept
// inside the window.

export interface FloatingOptions {
  preferY?: "bottom" | "top";
  alignX?: "left" | "right";
  gap?: number;
  margin?: number;
}

interface Rect {
  top: number;
  bottom: number;
  left: number;
  right: number;
  width: number;
  height: number;
}

export function floatingPosition(
  anchor: Rect,
  popup: { width: number; height: number },
  view: { width: number; height: number },
  { preferY = "bottom", alignX = "left", gap = 4, margin = 8 }: FloatingOptions = {},
): { left: number; top: number } {
  let top: number;
  if (preferY === "bottom") {
    top = anchor.bottom + gap;
    if (top + popup.height > view.height - margin) top = anchor.top - popup.height - gap;
  } else {
    top = anchor.top - popup.height - gap;
    if (top < margin) top = anchor.bottom + gap;
  }
  let left = alignX === "left" ? anchor.left : anchor.right - popup.width;
  if (left + popup.width > view.width - margin) left = view.width - popup.width - margin;
  return { left: Math.max(margin, left), top: Math.max(margin, top) };
}

export function useFloatingPosition<T extends HTMLElement>(
  open: boolean,
  anchor: RefObject<HTMLElement | null>,
  options: FloatingOptions = {},
): RefObject<T | null> {
  const popup = useRef<T>(null);
  const { preferY, alignX, gap, margin } = options;
  useLayoutEffect(() => {
    if (!open || !anchor.current || !popup.current) return;
    const element = popup.current;
    const box = element.getBoundingClientRect();
    const { left, top } = floatingPosition(
      anchor.current.getBoundingClientRect(),
      { width: box.width, height: box.height },
      { width: window.innerWidth, height: window.innerHeight },
      { preferY, alignX, gap, margin },
    );
    element.style.position = "fixed";
    element.style.left = `${left}px`;
    element.style.top = `${top}px`;
  }, [open, anchor, preferY, alignX, gap, margin]);
  return popup;
}
