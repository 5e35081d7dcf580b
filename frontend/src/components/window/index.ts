import { defineArea } from "../../app/area";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { getCurrentWindow } from "../../lib/shell/window";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { followWindowSession } from "./sessionSaver";
import { windowTitle } from "./windowTitle";

function currentTitle(): string {
  const { workspaces, activeWorkspaceId } = useWorkspaceStore.getState();
  const { projects, groups } = useProjectStore.getState();
  const tab = workspaces.find((t) => t.id === activeWorkspaceId);
  return windowTitle(projects.find((p) => p.id === tab?.projectId), groups);
}

/** The window's title names the active tab's project; its place, size and tabs are saved as they change. */
export const windowArea = defineArea((host, stops) => {
  if (!isInShell()) return;
  let shown: string | null = null;
  const showTitle = () => {
    const title = currentTitle();
    if (title === shown) return;
    shown = title;
    getCurrentWindow()
      .setTitle(title)
      .catch((error) => logFailure("Failed to set window title:", error));
  };
  stops.add(followWindowSession());
  // A notes window keeps the title it was opened with: it shows no tab.
  if (host.window.notes) return;
  showTitle();
  stops.add(useWorkspaceStore.subscribe(showTitle), useProjectStore.subscribe(showTitle));
});
