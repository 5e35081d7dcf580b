import { defineArea } from "../../app/area";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useStartupStore } from "../../stores/startupStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore } from "../../stores/worktreeStore";

const projectOf = (projectId: string) => useProjectStore.getState().projects.find((p) => p.id === projectId);

/**
 * Loads the worktrees of the restored tabs' projects before the first screen
 * and watches them; worktree tabs reload theirs when the page is shown again.
 */
export const worktreesArea = defineArea((host, stops) => {
  host.addStartupStep("afterStores", async () => {
    const tabs = useWorkspaceStore.getState().workspaces;
    const withTabs = useProjectStore.getState().projects.filter((p) => tabs.some((t) => t.projectId === p.id));
    const worktrees = useWorktreeStore.getState();
    await Promise.all(withTabs.map((p) => worktrees.loadWorktrees(p.id, p.rootPath)));
    for (const tab of tabs) {
      const project = projectOf(tab.projectId);
      if (project) worktrees.startWatching(project.id, project.rootPath);
    }
  });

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
