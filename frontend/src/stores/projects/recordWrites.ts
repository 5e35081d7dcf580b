import type { StoreApi } from "zustand";
import { runCommand } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { GROUPS_CHANGED, PROJECTS_CHANGED, sendChangeNotice } from "../../lib/notices";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";
import { moveById } from "./listOrder";
import type { ProjectState } from "./state";

// How the slices change a record: in memory first, then written whole to the
// native store, then announced so the other windows reload their lists.

const RECORD_WRITES = {
  projects: { command: "save_project", argument: "config", notice: PROJECTS_CHANGED },
  groups: { command: "save_group", argument: "group", notice: GROUPS_CHANGED },
} as const;

export function recordWrites(set: StoreApi<ProjectState>["setState"], get: StoreApi<ProjectState>["getState"]) {
  const patchProject = (projectId: string, change: (project: ProjectConfig) => ProjectConfig): void =>
    set((state) => ({ projects: state.projects.map((p) => (p.id === projectId ? change(p) : p)) }));

  const patchGroup = (groupId: string, change: (group: ProjectGroup) => ProjectGroup): void =>
    set((state) => ({ groups: state.groups.map((g) => (g.id === groupId ? change(g) : g)) }));

  /** Writes the record's current state, then announces, whatever the outcome. */
  const writeRecord = async (key: keyof typeof RECORD_WRITES, id: string, failureText: string): Promise<void> => {
    if (!isInShell()) return;
    const { command, argument, notice } = RECORD_WRITES[key];
    const record = (get()[key] as { id: string }[]).find((r) => r.id === id);
    if (record) await runCommand(failureText, command, { [argument]: record });
    await sendChangeNotice(notice);
  };

  /** Moves one record to another's place, then writes and announces the whole order. */
  const reorder = async <K extends "projects" | "groups">(
    key: K,
    movedId: string,
    targetId: string,
    command: string,
    failureText: string,
    notice: string,
  ): Promise<void> => {
    if (movedId === targetId) return;
    set({ [key]: moveById(get()[key] as { id: string }[], movedId, targetId) } as Pick<ProjectState, K>);
    if (!isInShell()) return;
    await runCommand(failureText, command, { [key]: get()[key] });
    await sendChangeNotice(notice);
  };

  return {
    patchProject,
    patchGroup,
    writeProject: (projectId: string, failureText: string) => writeRecord("projects", projectId, failureText),
    writeGroup: (groupId: string, failureText: string) => writeRecord("groups", groupId, failureText),
    reorder,
  };
}
