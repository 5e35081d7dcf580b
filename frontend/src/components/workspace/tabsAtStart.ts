import { ownLabel } from "../../lib/commands";
import { invoke } from "../../lib/shell/core";
import { getUrlProjectId, getUrlProjectIds, getUrlWorktreeId, isUrlTemporary } from "../../lib/windowKind";
import { useProjectStore } from "../../stores/projectStore";
import { useStartupStore } from "../../stores/startupStore";
import { getTabKey, useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore } from "../../stores/worktreeStore";

// What becomes of this window's tabs once the project list is known.

/** Closes the tabs whose project is gone; only after the project list was read. */
export function closeStaleTabs(): void {
  if (!useStartupStore.getState().projectsRead) return;
  const known = new Set(useProjectStore.getState().projects.map((p) => p.id));
  const stale = useWorkspaceStore.getState().workspaces.filter((t) => !known.has(t.projectId));
  if (stale.length === 0) return;
  console.warn(
    "[Cleanup] Removing stale workspaces:",
    stale.map((t) => t.projectId),
  );
  for (const tab of stale) void useWorkspaceStore.getState().closeWorkspace(tab.id);
}

/** Opens the tabs a project or group window's address names. */
export function openAddressedTabs(): void {
  const store = useWorkspaceStore.getState();
  const ids = getUrlProjectIds();
  const projectId = getUrlProjectId();
  const worktreeId = getUrlWorktreeId();
  if (ids.length > 0) {
    for (const id of ids) store.createWorkspaceDirectly(id);
  } else if (projectId && worktreeId) {
    const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
    const worktrees = useWorktreeStore.getState();
    void (async () => {
      if (project) await worktrees.loadWorktrees(project.id, project.rootPath);
      await store.openWorktree(projectId, worktreeId);
      if (project) worktrees.startWatching(project.id, project.rootPath);
    })();
  } else if (projectId) {
    store.createWorkspaceDirectly(projectId, isUrlTemporary());
  }
}

/** The main window claims its saved tabs again; a tab that a restored window holds closes here. */
export function reclaimSavedTabs(): void {
  const label = ownLabel();
  for (const tab of useWorkspaceStore.getState().workspaces) {
    const key = getTabKey(tab);
    invoke<string | null>("registry_try_claim", { projectId: key, windowLabel: label }).then(
      (owner) => {
        if (owner && owner !== label) void useWorkspaceStore.getState().closeWorkspace(tab.id);
      },
      (error) => console.error("Failed to reclaim project:", key, error),
    );
  }
}
