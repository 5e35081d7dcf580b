// The page bridge that the native shell injects at document start.

export interface ShellMessage<T = unknown> {
  event: string;
  payload: T;
  /** Present on events that were addressed to one window. */
  windowLabel?: string;
}

export type ShellHandler<T = unknown> = (message: ShellMessage<T>) => void | PromiseLike<unknown>;

export interface ShellBridge {
  readonly label: string;
  /** How the web views draw: composited on a hardware GL, or without compositing on a software one. */
  readonly rendering?: string;
  /** The font families installed on the machine. */
  readonly fonts?: readonly string[];
  /** The shell moves windows under the pointer (ghost windows, cursor follow, button state): tabs can be dragged out. */
  readonly windowDrag?: boolean;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: ShellHandler<any>): Promise<() => void>;
  unlisten(event: string, handler: ShellHandler<any>): void;
  emit(event: string, payload?: unknown): Promise<unknown>;
  emitTo(label: string, event: string, payload?: unknown): Promise<unknown>;
  convertFileSrc(path: string): string;
  /** Tells the shell the page's background (a CSS colour) for the window under and before the page. */
  setBackground?(colour: string): void;
  /** The primary selection's text ("" when none); present in the Linux shell. */
  readPrimarySelection?(): Promise<string>;
  /** The clipboard's image as base64 PNG ("" when none); present in the Linux shell. */
  readClipboardImage?(): Promise<string>;
}

declare global {
  interface Window {
    __SHELL__?: ShellBridge;
  }
}

export const NOT_IN_SHELL = "Not running inside the desktop shell";

export function findBridge(): ShellBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__SHELL__;
}

/** The bridge, or a thrown NOT_IN_SHELL text (callers check isInShell first). */
export function requireBridge(): ShellBridge {
  const bridge = findBridge();
  if (!bridge) throw NOT_IN_SHELL;
  return bridge;
}
