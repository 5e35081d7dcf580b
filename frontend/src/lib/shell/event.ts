import { NOT_IN_SHELL, findBridge, type ShellMessage } from "./bridge";

export type ShellEvent<T> = ShellMessage<T>;
/** A listener may return a promise: the window's next events wait for it (a second at most). */
export type EventCallback<T> = (event: ShellEvent<T>) => void | PromiseLike<unknown>;
export type UnlistenFn = () => void;

/**
 * Page-wide listener: hears events sent to all windows and events addressed
 * to this window. Resolves to the function that removes it.
 */
export function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const bridge = findBridge();
  if (!bridge) return Promise.reject(NOT_IN_SHELL);
  return bridge.listen(event, handler as EventCallback<unknown>);
}

/** Sends to every window, this page's own listeners included. */
export function emit(event: string, payload?: unknown): Promise<void> {
  const bridge = findBridge();
  if (!bridge) return Promise.reject(NOT_IN_SHELL);
  return bridge.emit(event, payload).then(() => undefined);
}

/** Sends to the one window with that label. */
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  const bridge = findBridge();
  if (!bridge) return Promise.reject(NOT_IN_SHELL);
  return bridge.emitTo(label, event, payload).then(() => undefined);
}
