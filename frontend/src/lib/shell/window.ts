import { findBridge, requireBridge } from "./bridge";
import { invokePlugin } from "./core";
import { listen, type EventCallback, type UnlistenFn } from "./event";
import {
  WINDOW_MOVED,
  WINDOW_RESIZED,
  type PhysicalPosition,
  type PhysicalSize,
} from "./protocol";

/** A window of the application, named by its label. */
export class ShellWindow {
  constructor(readonly label: string) {}

  outerPosition(): Promise<PhysicalPosition> {
    return invokePlugin("plugin:window|outer_position", { label: this.label });
  }

  innerPosition(): Promise<PhysicalPosition> {
    return invokePlugin("plugin:window|inner_position", { label: this.label });
  }

  outerSize(): Promise<PhysicalSize> {
    return invokePlugin("plugin:window|outer_size", { label: this.label });
  }

  isMaximized(): Promise<boolean> {
    return invokePlugin("plugin:window|is_maximized", { label: this.label });
  }

  async setTitle(title: string): Promise<void> {
    await invokePlugin("plugin:window|set_title", { label: this.label, value: title });
  }

  async show(): Promise<void> {
    await invokePlugin("plugin:window|show", { label: this.label });
  }

  async hide(): Promise<void> {
    await invokePlugin("plugin:window|hide", { label: this.label });
  }

  async setPosition(position: PhysicalPosition): Promise<void> {
    await invokePlugin("plugin:window|set_position", {
      label: this.label,
      value: { x: position.x, y: position.y },
    });
  }

  async setIgnoreCursorEvents(ignore: boolean): Promise<void> {
    await invokePlugin("plugin:window|set_ignore_cursor_events", {
      label: this.label,
      value: ignore,
    });
  }

  /**
   * Listens to events addressed to this window and to events sent to all
   * windows. The bridge delivers only those to this page, so the filter
   * matters only for a handle of another window.
   */
  listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
    return listen<T>(event, (e) => {
      if (e.windowLabel === undefined || e.windowLabel === this.label) handler(e);
    });
  }

  /** The window's new outer position after each move. */
  onMoved(handler: (position: PhysicalPosition) => void): Promise<UnlistenFn> {
    return this.listen<PhysicalPosition>(WINDOW_MOVED, (e) => handler(e.payload));
  }

  /** The window's new outer size after each resize. */
  onResized(handler: (size: PhysicalSize) => void): Promise<UnlistenFn> {
    return this.listen<PhysicalSize>(WINDOW_RESIZED, (e) => handler(e.payload));
  }
}

/** This page's window. Only in the shell. */
export function getCurrentWindow(): ShellWindow {
  return new ShellWindow(requireBridge().label);
}

/** Another window by label, or null when no such window is open. */
export async function getWindowByLabel(label: string): Promise<ShellWindow | null> {
  const labels = await invokePlugin("plugin:window|get_all_windows");
  return labels.includes(label) ? new ShellWindow(label) : null;
}

/**
 * Tells the shell the page's background, so that this window and the next
 * ones show it before and under the page. Nothing outside the shell.
 */
export function setWindowBackground(colour: string): void {
  if (colour) findBridge()?.setBackground?.(colour);
}
