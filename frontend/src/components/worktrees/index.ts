import { defineArea } from "../../app/area";
import { watch } from "../../lib/storeWatch";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useStartupStore } from "../../stores/startupStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { initWorktreeSync, useWorktreeStore } from "../../stores/worktreeStore";

const projectOf = (projectId: string) => useProjectStore.getState().projects.find((p) => p.id === projectId);

/**
 * Loads the worktrees of the restored tabs' projects before the first screen
 * and watches them; with worktrees enabled, follows git and the other windows.
 * Worktree tabs reload theirs when the page is shown again.
 */
export const worktreesArea = defineArea((host, stops) => {
  host.addStartupStep("afterStores", async () => {
    const tabs = useWorkspaceStore.getState().workspaces;
    const withTabs = useProjectStore.getState().projects.filter((p) => tabs.some((t) => t.projectId === p.id));
    const worktrees = useWorktreeStore.getState();
    await Promise.all(withTabs.map((p) => worktrees.loadWorktrees(p.id, p.rootPath)));
    for (const tab of tabs) {
      const project = projectOf(tab.projectId);
      if (project) void worktrees.startWatching(project.id, project.rootPath);
    }
    loaded = true;
    startSync();
  });

  // Also when worktrees are switched on later: rows made outside the app
  // would otherwise wait for a restart.
  let loaded = false;
  let syncing = false;
  const startSync = () => {
    if (!loaded || syncing || !useSettingsStore.getState().labsWorktrees) return;
    syncing = true;
    stops.add(initWorktreeSync((id) => projectOf(id)?.rootPath));
  };
  stops.add(watch(useSettingsStore, (s) => s.labsWorktrees, startSync));

  const onVisible = () => {
    if (document.visibilityState !== "visible") return;
    if (!useSettingsStore.getState().labsWorktrees || useStartupStore.getState().phase !== "ready") return;
    const ids = new Set(useWorkspaceStore.getState().workspaces.filter((t) => t.worktreeId).map((t) => t.projectId));
    for (const id of ids) {
      const project = projectOf(id);
      if (project) void useWorktreeStore.getState().loadWorktrees(project.id, project.rootPath);
    }
  };
  document.addEventListener("visibilitychange", onVisible);
  stops.add(() => document.removeEventListener("visibilitychange", onVisible));
});
