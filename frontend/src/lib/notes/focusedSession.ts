import { useSyncExternalStore } from "react";
import { FOCUSED_PANE_CHANGED } from "../notices";
import { isInShell } from "../env";
import { listen } from "../shell/event";

// The session of the terminal that took the focus last, in any window: the
// page listens from the first use on.

let focused: string | null = null;
let listening = false;
const subscribers = new Set<() => void>();

function startListening(): void {
  if (listening || !isInShell()) return;
  listening = true;
  void listen<{ sessionId: string }>(FOCUSED_PANE_CHANGED, (e) => {
    focused = e.payload?.sessionId ?? null;
    subscribers.forEach((notify) => notify());
  }).catch(() => {
    listening = false;
  });
}

export function useFocusedSessionId(): string | null {
  startListening();
  return useSyncExternalStore(
    (notify) => {
      subscribers.add(notify);
      return () => subscribers.delete(notify);
    },
    () => focused,
  );
}
