import { defineArea } from "../../app/area";
import { watch } from "../../lib/storeWatch";
import { useGitDiffStore } from "../../stores/gitDiffStore";
import { useProjectStore } from "../../stores/projectStore";
import { startupEnded, useStartupStore } from "../../stores/startupStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { addSessionObserver } from "../terminal/sessionObservers";

const rootOf = (projectId: string) => useProjectStore.getState().projects.find((p) => p.id === projectId)?.rootPath;

/** Every open tab's project with a folder, in tab order; a worktree tab counts as its project. */
export function watchedProjects() {
  return useWorkspaceStore.getState().workspaces.flatMap((tab) => {
    const rootPath = rootOf(tab.projectId);
    return rootPath ? [{ id: tab.projectId, rootPath }] : [];
  });
}

function activeProject(): string | null {
  const { workspaces, activeWorkspaceId } = useWorkspaceStore.getState();
  const projectId = workspaces.find((t) => t.id === activeWorkspaceId)?.projectId;
  const rootPath = projectId ? rootOf(projectId) : undefined;
  return projectId && rootPath ? `${projectId}\n${rootPath}` : null;
}

/**
 * Keeps the change statistics of the window's projects fresh once start-up
 * has loaded: all of them at once, the active one whenever it changes, and
 * all again some seconds after terminal output.
 */
export const gitChangesArea = defineArea((_host, stops) => {
  let watching = false;
  const start = () => {
    if (watching || !startupEnded()) return;
    watching = true;
    useGitDiffStore.getState().startWatching(watchedProjects);
    stops.add(() => useGitDiffStore.getState().stopWatching());
  };
  const onActive = (key: string | null) => {
    if (!watching || !key) return;
    const [projectId, rootPath] = key.split("\n");
    void useGitDiffStore.getState().fetchStat(projectId, rootPath);
  };
  let active = activeProject();
  const follow = () => {
    const next = activeProject();
    if (next === active) return;
    active = next;
    onActive(next);
  };
  stops.add(
    watch(useStartupStore, (s) => s.phase, start),
    useWorkspaceStore.subscribe(follow),
    useProjectStore.subscribe(follow),
    addSessionObserver({ onOutput: () => useGitDiffStore.getState().onPtyOutput() }),
  );
  start();
});
