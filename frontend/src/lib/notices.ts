import { isInShell } from "./env";
import { ownLabel } from "./commands";
import { emit, listen, type UnlistenFn } from "./shell/event";
import { invoke } from "./shell/core";

// Change notices keep each window's copy of the shared records in step: the
// writer sends one after its native write, and every other window reloads.

export const PROJECTS_CHANGED = "projects-changed";
export const GROUPS_CHANGED = "groups-changed";
export const SETTINGS_CHANGED = "settings-changed";
export const NOTES_CHANGED = "notes-changed";
export const WORKTREES_DB_CHANGED = "worktrees-db-changed";
export const TAB_ORDER_CHANGED = "tab-order-changed";
export const FOCUSED_PANE_CHANGED = "focused-pane-changed";

export interface ChangeSource {
  source: string;
}

export interface WorktreesDbChange {
  projectId: string;
  source: string;
}

/** [window label, tab key], in the registry's global order. */
export type TabOrderEntry = [string, string];

const noop: UnlistenFn = () => {};

/** Sends an event to all windows when in the shell; failures are ignored. */
export async function notify(event: string, payload: unknown): Promise<void> {
  if (!isInShell()) return;
  try {
    await emit(event, payload);
  } catch {
    // A lost notice only delays the other windows until their next reload.
  }
}

/** Sends a change notice carrying this window's label. */
export function sendChangeNotice(event: string): Promise<void> {
  return notify(event, { source: ownLabel() } satisfies ChangeSource);
}

/**
 * Runs the handler on every notice of that name sent by another window.
 * Outside the shell, or when listening fails, it gives a stop function that
 * does nothing.
 */
export async function listenForOtherWindows<T extends ChangeSource>(
  event: string,
  handler: (payload: T) => void,
): Promise<UnlistenFn> {
  if (!isInShell()) return noop;
  const label = ownLabel();
  try {
    return await listen<T>(event, (e) => {
      if (e.payload?.source !== label) handler(e.payload);
    });
  } catch {
    return noop;
  }
}

/**
 * Re-reads the global tab order on every "tab-order-changed", this window's
 * own notices included, and hands it to the handler.
 */
export async function listenForTabOrder(
  handler: (order: TabOrderEntry[]) => void,
): Promise<UnlistenFn> {
  if (!isInShell()) return noop;
  try {
    return await listen<ChangeSource>(TAB_ORDER_CHANGED, () => {
      // Its readers ignore a failed read and keep their last order.
      invoke<TabOrderEntry[]>("registry_get_global_tab_order").then(handler, () => {});
    });
  } catch {
    return noop;
  }
}
