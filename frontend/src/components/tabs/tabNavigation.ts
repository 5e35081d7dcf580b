import { logFailure, ownLabel } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { getSessionIdsForProject } from "../../lib/layoutTree";
import type { TabOrderEntry } from "../../lib/notices";
import { invoke } from "../../lib/shell/core";
import { useProjectStore } from "../../stores/projectStore";
import { getTabKey, useWorkspaceStore } from "../../stores/workspaceStore";
import { getWorktreeById } from "../../stores/worktreeStore";

// Moving between tabs: within this window, across all windows in the
// registry's global order, and popping a tab out into a window of its own.

/** The tab a step from the active one lands on, wrapping around; null without tabs. */
export function stepLocalTab(tabIds: string[], activeId: string | null, direction: "next" | "previous"): string | null {
  const n = tabIds.length;
  if (n === 0) return null;
  const index = activeId === null ? -1 : tabIds.indexOf(activeId);
  if (index < 0) return direction === "next" ? tabIds[0] : tabIds[n - 1];
  return tabIds[(index + (direction === "next" ? 1 : -1) + n) % n];
}

/** The entry a step from this window's active tab lands on in the global order. */
export function stepGlobalTab(
  order: TabOrderEntry[],
  own: TabOrderEntry | null,
  direction: "next" | "previous",
): TabOrderEntry | null {
  const n = order.length;
  if (n === 0) return null;
  const index = own ? order.findIndex(([label, key]) => label === own[0] && key === own[1]) : -1;
  if (index < 0) return direction === "next" ? order[0] : order[n - 1];
  return order[direction === "next" ? (index + 1) % n : (index - 1 + n) % n];
}

export function stepTabInWindow(direction: "next" | "previous"): void {
  const { workspaces, activeWorkspaceId, setActiveWorkspace } = useWorkspaceStore.getState();
  const target = stepLocalTab(
    workspaces.map((t) => t.id),
    activeWorkspaceId,
    direction,
  );
  if (target) setActiveWorkspace(target);
}

async function goToEntry([windowLabel, key]: TabOrderEntry): Promise<void> {
  if (windowLabel === ownLabel()) {
    const { workspaces, setActiveWorkspace } = useWorkspaceStore.getState();
    const tab =
      workspaces.find((t) => t.worktreeId === key) ?? workspaces.find((t) => !t.worktreeId && t.projectId === key);
    if (tab) setActiveWorkspace(tab.id);
    return;
  }
  await invoke("navigate_to_tab", { windowLabel, tabId: key });
}

function ownActiveEntry(): TabOrderEntry | null {
  const { workspaces, activeWorkspaceId } = useWorkspaceStore.getState();
  const active = workspaces.find((t) => t.id === activeWorkspaceId);
  return active ? [ownLabel(), getTabKey(active)] : null;
}

export async function navigateGlobalTab(direction: "next" | "previous"): Promise<void> {
  if (!isInShell()) return;
  try {
    const order = await invoke<TabOrderEntry[]>("registry_get_global_tab_order");
    const target = stepGlobalTab(order ?? [], ownActiveEntry(), direction);
    if (target) await goToEntry(target);
  } catch (error) {
    logFailure("Failed to navigate global tab:", error);
  }
}

export async function jumpToGlobalTab(n: number): Promise<void> {
  if (!isInShell()) return;
  try {
    const order = (await invoke<TabOrderEntry[]>("registry_get_global_tab_order")) ?? [];
    if (n < 1 || n > order.length) return;
    await goToEntry(order[n - 1]);
  } catch (error) {
    logFailure("Failed to navigate to global tab:", error);
  }
}

/** Moves a tab, its sessions included, into a new project window. */
export async function popOutTab(tabId: string): Promise<void> {
  if (!isInShell()) return;
  const { workspaces, closeWorkspace } = useWorkspaceStore.getState();
  const tab = workspaces.find((t) => t.id === tabId);
  if (!tab) return;
  const project = useProjectStore.getState().projects.find((p) => p.id === tab.projectId);
  if (!project) return;
  const worktreeLayout = tab.worktreeId ? getWorktreeById(tab.worktreeId)?.layout : undefined;
  const sessionIds = getSessionIdsForProject(getTabKey(tab), worktreeLayout ?? project.layout);
  try {
    await invoke<string>("create_window", {
      projectId: tab.projectId,
      projectName: project.name,
      worktreeId: tab.worktreeId ?? null,
      sessionIds,
      isTemporary: tab.isTemporary ?? false,
    });
  } catch (error) {
    logFailure("Failed to create window:", error);
    return;
  }
  // The new window shows the temporary project: it stays in the store.
  await closeWorkspace(tab.id, { keepTemporaryProject: true });
}

export async function popOutActiveTab(): Promise<void> {
  const { activeWorkspaceId } = useWorkspaceStore.getState();
  if (activeWorkspaceId) await popOutTab(activeWorkspaceId);
}
