import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { ask } from "../../lib/shell/dialog";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";

export function deleteQuestion(name: string): string {
  return `Delete "${name}"? Pane configurations and notes will be lost, but the project folder is not affected and can be reimported.`;
}

/**
 * Deletes a project after the user confirmed: its tabs (plain and worktree)
 * close first. True when it was deleted.
 */
export async function confirmAndDeleteProject(projectId: string): Promise<boolean> {
  const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
  if (!project) return false;
  let confirmed: boolean;
  try {
    confirmed = isInShell()
      ? await ask(deleteQuestion(project.name), { title: "Confirm Delete", kind: "warning" })
      : window.confirm(deleteQuestion(project.name));
  } catch (error) {
    logFailure("Failed to ask before deleting the project:", error);
    return false;
  }
  if (!confirmed) return false;
  const tabs = useWorkspaceStore.getState().workspaces.filter((t) => t.projectId === projectId);
  for (const tab of tabs) await useWorkspaceStore.getState().closeWorkspace(tab.id);
  await useProjectStore.getState().deleteProject(projectId);
  return true;
}
