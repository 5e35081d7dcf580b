import type { ReactNode, RefObject } from "react";
import { createPortal } from "react-dom";

interface Props {
  position: { x: number; y: number };
  menuRef: RefObject<HTMLDivElement | null>;
  /** The menu's own class, beside "context-menu". */
  className: string;
  children: ReactNode;
}

/** A context menu's box, over everything at its position; a right click inside it opens nothing else. */
export function ContextMenuFrame({ position, menuRef, className, children }: Props) {
  return createPortal(
    <div
      ref={menuRef}
      className={`context-menu ${className}`}
      style={{ left: position.x, top: position.y }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {children}
    </div>,
    document.body,
  );
}
