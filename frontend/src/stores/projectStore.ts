import { create } from "zustand";
import { GROUPS_CHANGED, PROJECTS_CHANGED, listenForOtherWindows } from "../lib/notices";
import type { UnlistenFn } from "../lib/shell/event";
import { createGroupsSlice } from "./projects/groupsSlice";
import { createOwnerNotesSlice } from "./projects/ownerNotesSlice";
import { createPinnedServersSlice } from "./projects/pinnedServersSlice";
import { createProjectsSlice } from "./projects/projectsSlice";
import type { ProjectState } from "./projects/state";

// The window's copy of the projects and groups, with the notes and pinned
// servers their records carry: one store of four slices. Each change is made
// in memory first, written whole to the native store and then announced, so
// the other windows reload their lists.

export { GROUP_COLORS, nextGroupColor } from "./projects/groupColors";
export type { NewProjectFields } from "./projects/projectsSlice";
export type { PinnedServerFields } from "./projects/pinnedServersSlice";
export type { ProjectState } from "./projects/state";

export const useProjectStore = create<ProjectState>()((...store) => ({
  ...createProjectsSlice(...store),
  ...createGroupsSlice(...store),
  ...createOwnerNotesSlice(...store),
  ...createPinnedServersSlice(...store),
}));

/**
 * Reloads the projects or the groups when another window announces a change
 * to them. Gives back the function that stops both listeners.
 */
export async function listenForStoreChanges(): Promise<UnlistenFn> {
  const stops = await Promise.all([
    listenForOtherWindows(PROJECTS_CHANGED, () => void useProjectStore.getState().loadProjects()),
    listenForOtherWindows(GROUPS_CHANGED, () => void useProjectStore.getState().loadGroups()),
  ]);
  return () => stops.forEach((stop) => stop());
}
