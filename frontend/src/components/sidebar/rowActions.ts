import { logFailure, runCommand } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { getSessionIdsForProject } from "../../lib/layoutTree";
import { sessionIdOf } from "../../lib/sessionId";
import { ask } from "../../lib/shell/dialog";
import { invoke } from "../../lib/shell/core";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { getWorktreeById } from "../../stores/worktreeStore";
import type { ProjectConfig } from "../../types/projects";
import { sendPaneCommands } from "../../lib/paneCommands";
import { panesWithCommands } from "./paneCommands";

// What the sidebar's rows do with the stores and the native side.

const ATTEMPTS = 5;

const project = (id: string) => useProjectStore.getState().projects.find((p) => p.id === id);

export function focusPane(open: (projectId: string) => void, projectId: string, paneId: string): void {
  open(projectId);
  useWorkspaceStore.getState().setFocusedPaneId(paneId);
}

export async function runPaneCommand(
  open: (projectId: string) => void,
  projectId: string,
  paneId: string,
  command: string,
): Promise<void> {
  focusPane(open, projectId, paneId);
  if (!isInShell()) return;
  try {
    await invoke("pty_write", { sessionId: sessionIdOf(projectId, paneId), data: `${command}\r` });
  } catch (error) {
    logFailure("Failed to write to PTY:", error);
  }
}

export async function runAllCommands(open: (projectId: string) => void, projectId: string): Promise<void> {
  const panes = panesWithCommands(project(projectId)?.layout);
  if (panes.length === 0) return;
  open(projectId);
  await useWorkspaceStore.getState().openProject(projectId);
  await sendPaneCommands(projectId, panes, ATTEMPTS);
}

export async function runWorktreeCommands(projectId: string, worktreeId: string): Promise<void> {
  const worktree = getWorktreeById(worktreeId);
  const owner = project(projectId);
  if (!worktree || !owner) return;
  const panes = panesWithCommands(worktree.layout ?? owner.layout);
  if (panes.length === 0) return;
  await useWorkspaceStore.getState().openWorktree(projectId, worktreeId);
  await sendPaneCommands(worktreeId, panes, ATTEMPTS);
}

export async function launchGroup(projects: ProjectConfig[]): Promise<void> {
  await useWorkspaceStore.getState().openGroup(projects.map((p) => p.id));
  await Promise.all(projects.map((p) => sendPaneCommands(p.id, panesWithCommands(p.layout), ATTEMPTS)));
}

/** Closes this window's tab of the project itself; its worktree tabs stay. */
export async function closeProjectTab(projectId: string): Promise<void> {
  const tab = useWorkspaceStore.getState().workspaces.find((t) => t.projectId === projectId && !t.worktreeId);
  if (tab) await useWorkspaceStore.getState().closeWorkspace(tab.id);
}

export function openInNewWindow(p: ProjectConfig): Promise<void> {
  return runCommand("Failed to open project in new window:", "create_window", {
    projectId: p.id,
    projectName: p.name || "Project",
  });
}

export async function popOutGroup(groupName: string, projects: ProjectConfig[]): Promise<void> {
  if (projects.length === 0 || !isInShell()) return;
  try {
    await invoke("create_group_window", {
      projectIds: projects.map((p) => p.id),
      groupName,
      sessionIds: projects.map((p) => getSessionIdsForProject(p.id, p.layout)),
    });
  } catch (error) {
    logFailure("Failed to pop out group:", error);
    return;
  }
  for (const p of projects) await useWorkspaceStore.getState().closeWorkspaceByProjectId(p.id);
}

async function confirmDelete(question: string): Promise<boolean> {
  if (!isInShell()) return window.confirm(question);
  try {
    return await ask(question, { title: "Confirm Delete", kind: "warning" });
  } catch (error) {
    logFailure("Failed to ask before deleting:", error);
    return false;
  }
}

export function deleteProjectsQuestion(count: number, groupName: string): string {
  return `Delete ${count} project${count === 1 ? "" : "s"} from "${groupName}"? Pane configurations and notes will be lost, but the project folders are not affected and can be reimported.`;
}

export async function deleteGroup(groupId: string): Promise<void> {
  if (await confirmDelete("Delete this group? Projects will be moved to Ungrouped."))
    await useProjectStore.getState().deleteGroup(groupId);
}

/** Deletes the projects a group shows, after asking; their tabs here close first. */
export async function deleteGroupProjects(groupName: string, projects: ProjectConfig[]): Promise<void> {
  if (projects.length === 0) return;
  if (!(await confirmDelete(deleteProjectsQuestion(projects.length, groupName)))) return;
  const ids = new Set(projects.map((p) => p.id));
  const workspace = useWorkspaceStore.getState();
  for (const tab of workspace.workspaces.filter((t) => ids.has(t.projectId)))
    await useWorkspaceStore.getState().closeWorkspace(tab.id);
  await Promise.all(projects.map((p) => useProjectStore.getState().deleteProject(p.id)));
}
