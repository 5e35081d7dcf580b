import type { UnlistenFn } from "./shell/event";

/**
 * Turns a pending listener into a stop function that can be called at once:
 * when the listener is installed only after the stop, it is removed as soon
 * as it arrives. A listener that failed to install is ignored.
 */
export function holdListener(pending: Promise<UnlistenFn>): () => void {
  let stopped = false;
  let unlisten: UnlistenFn | null = null;
  pending.then(
    (fn) => {
      if (stopped) fn();
      else unlisten = fn;
    },
    () => {},
  );
  return () => {
    stopped = true;
    unlisten?.();
    unlisten = null;
  };
}
