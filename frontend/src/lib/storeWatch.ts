import type { StoreApi } from "zustand";

/**
 * Calls `onChange` whenever the part of the store that `select` picks
 * changes (by Object.is), not on changes to the rest. Gives back the stop function.
 */
export function watch<S, T>(
  store: Pick<StoreApi<S>, "getState" | "subscribe">,
  select: (state: S) => T,
  onChange: (value: T, previous: T) => void,
): () => void {
  let current = select(store.getState());
  return store.subscribe((state) => {
    const next = select(state);
    if (Object.is(next, current)) return;
    const previous = current;
    current = next;
    onChange(next, previous);
  });
}
