import { v4 as uuidv4 } from "uuid";
import { logFailure, runCommand } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { GROUPS_CHANGED, sendChangeNotice } from "../../lib/notices";
import { invoke } from "../../lib/shell/core";
import type { ProjectGroup } from "../../types/projects";
import { nextGroupColor } from "./groupColors";
import { now } from "./listOrder";
import { recordWrites } from "./recordWrites";
import type { SliceCreator } from "./state";

/** The groups of projects and their order; a deleted group's projects stay, in no group. */
export interface GroupsSlice {
  groups: ProjectGroup[];

  loadGroups(): Promise<void>;
  createGroup(name: string): Promise<ProjectGroup>;
  updateGroup(groupId: string, changes: Partial<ProjectGroup>): Promise<void>;
  deleteGroup(groupId: string): Promise<void>;
  reorderGroups(movedId: string, targetId: string): Promise<void>;
}

export const createGroupsSlice: SliceCreator<GroupsSlice> = (set, get) => {
  const { patchGroup, writeGroup, reorder } = recordWrites(set, get);

  return {
    groups: [],

    // A group without a colour is given the next free one, saved at once.
    async loadGroups() {
      if (!isInShell()) return;
      try {
        const listed = (await invoke<ProjectGroup[]>("list_groups")) ?? [];
        const colors = listed.map((g) => g.color ?? "");
        const colored: ProjectGroup[] = [];
        const groups = listed.map((group) => {
          if (group.color) return group;
          const color = nextGroupColor(colors);
          colors.push(color);
          const withColor = { ...group, color };
          colored.push(withColor);
          return withColor;
        });
        await Promise.all(colored.map((group) => invoke("save_group", { group })));
        set({ groups });
      } catch (error) {
        logFailure("Failed to load groups:", error);
      }
    },

    async createGroup(name) {
      const time = now();
      const color = nextGroupColor(get().groups.map((g) => g.color ?? ""));
      const record: ProjectGroup = { id: uuidv4(), name, color, createdAt: time, updatedAt: time };
      await runCommand("Failed to save group:", "save_group", { group: record });
      set((state) => ({ groups: [...state.groups, record] }));
      await sendChangeNotice(GROUPS_CHANGED);
      return record;
    },

    async updateGroup(groupId, changes) {
      patchGroup(groupId, (g) => ({ ...g, ...changes, updatedAt: now() }));
      await writeGroup(groupId, "Failed to update group:");
    },

    async deleteGroup(groupId) {
      await runCommand("Failed to delete group:", "delete_group", { id: groupId });
      const members = get().projects.filter((p) => p.groupId === groupId);
      await Promise.all(members.map((p) => get().updateProject(p.id, { groupId: undefined })));
      set((state) => ({ groups: state.groups.filter((g) => g.id !== groupId) }));
      await sendChangeNotice(GROUPS_CHANGED);
    },

    reorderGroups(movedId, targetId) {
      return reorder("groups", movedId, targetId, "save_groups_order", "Failed to save groups order:", GROUPS_CHANGED);
    },
  };
};
