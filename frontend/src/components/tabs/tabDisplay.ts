import type { ProjectConfig, ProjectGroup } from "../../types/projects";
import type { Workspace } from "../../stores/workspaceStore";
import { findTabWorktree, getDetachedState } from "../../stores/worktreeStore";

// What a tab shows: its number, its project's name and colour, and for a
// worktree tab the branch it is on.

export interface TabDisplayInfo {
  projectName: string;
  isActive: boolean;
  highlightColor?: string;
  tabIndex: number;
}

/** The project's own colour, else its group's. */
export function highlightColorOf(project: ProjectConfig, groups: readonly ProjectGroup[]): string | undefined {
  if (project.color) return project.color;
  const group = project.groupId ? groups.find((g) => g.id === project.groupId) : undefined;
  return group?.color || undefined;
}

export function getTabDisplayInfo(
  tab: Workspace,
  position: number,
  context: {
    projects: readonly ProjectConfig[];
    groups: readonly ProjectGroup[];
    activeWorkspaceId: string | null;
    overlayActive: boolean;
    numberingOffset: number;
  },
): TabDisplayInfo | null {
  const project = context.projects.find((p) => p.id === tab.projectId);
  if (!project) return null;
  const color = highlightColorOf(project, context.groups);
  return {
    projectName: project.name,
    isActive: tab.id === context.activeWorkspaceId && !context.overlayActive,
    ...(color ? { highlightColor: color } : {}),
    tabIndex: position + 1 + context.numberingOffset,
  };
}

/**
 * The branch part of a worktree tab's label: " [branch]", with the detached
 * state after it when there is one; " [...]" while the worktree is unknown;
 * empty for a plain tab.
 */
export function worktreeSuffix(tab: Pick<Workspace, "worktreeId" | "worktreePath">): string {
  if (!tab.worktreeId) return "";
  const record = findTabWorktree(tab);
  if (!record?.branchName) return " [...]";
  const state = getDetachedState(record.id);
  return ` [${record.branchName}${state ? ` (${state})` : ""}]`;
}

export function tabTooltip(project: Pick<ProjectConfig, "name" | "rootPath">, switchKeys: string, tabIndex: number): string {
  return `${project.name} - ${project.rootPath}\n${switchKeys}+${tabIndex} to switch\nDrag to reorder or move between windows`;
}
