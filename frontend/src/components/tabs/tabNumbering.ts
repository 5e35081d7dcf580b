import { ownLabel } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import type { TabOrderEntry } from "../../lib/notices";
import { invoke } from "../../lib/shell/core";

// Tab numbers run on across windows: a window's first tab follows every tab
// the registry's global order lists before it.

/** How many tabs the global order lists before this window's first one. */
export function numberingOffset(order: readonly TabOrderEntry[], label: string): number {
  const first = order.findIndex(([windowLabel]) => windowLabel === label);
  return first < 0 ? 0 : first;
}

/**
 * The offset to show now: 0 when numbering is per window or outside the
 * shell; null when the order could not be read (the last offset stays).
 */
export async function readNumberingOffset(crossWindow: boolean): Promise<number | null> {
  if (!crossWindow || !isInShell()) return 0;
  try {
    const order = await invoke<TabOrderEntry[] | null>("registry_get_global_tab_order");
    return numberingOffset(order ?? [], ownLabel());
  } catch {
    return null;
  }
}
