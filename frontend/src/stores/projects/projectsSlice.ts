import { v4 as uuidv4 } from "uuid";
import { logFailure, runCommand, tryCommand } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { PROJECTS_CHANGED, sendChangeNotice } from "../../lib/notices";
import { invoke } from "../../lib/shell/core";
import type { ProjectConfig } from "../../types/projects";
import { forgetLegacyConversion, normalizeProject } from "./legacyLayouts";
import { arrayMove, now } from "./listOrder";
import { dropPendingSave, scheduleProjectSave, withPendingChanges } from "./projectSaves";
import { recordWrites } from "./recordWrites";
import type { SliceCreator } from "./state";

export type NewProjectFields = Partial<ProjectConfig> & Pick<ProjectConfig, "name" | "rootPath" | "layout">;

/** The project records, their order and their place in the groups. */
export interface ProjectsSlice {
  projects: ProjectConfig[];

  /** False when the list could not be read (the store keeps its list). */
  loadProjects(): Promise<boolean>;
  createProject(fields: NewProjectFields): Promise<ProjectConfig>;
  createProjectsBatch(list: NewProjectFields[]): Promise<ProjectConfig[]>;
  updateProject(projectId: string, changes: Partial<ProjectConfig>): Promise<void>;
  deleteProject(projectId: string): Promise<void>;
  reorderProjects(movedId: string, targetId: string): Promise<void>;
  moveProjectToPosition(projectId: string, groupId: string | null, targetProjectId?: string): Promise<void>;
  assignProjectToGroup(projectId: string, groupId: string | null): Promise<void>;
  toggleStarProject(projectId: string): Promise<void>;
}

export const createProjectsSlice: SliceCreator<ProjectsSlice> = (set, get) => {
  const { patchProject, writeProject, reorder } = recordWrites(set, get);
  const save = (projectId: string) => writeProject(projectId, "Failed to save project:");

  return {
    projects: [],

    async loadProjects() {
      const answer = await tryCommand<ProjectConfig[]>("Failed to load projects:", "list_projects");
      if (!answer.ok) return false;
      const projects = (answer.value ?? []).map(normalizeProject).map(withPendingChanges);
      set({ projects });
      return true;
    },

    async createProject(fields) {
      const time = now();
      const record = { id: uuidv4(), ...fields, createdAt: time, updatedAt: time } as ProjectConfig;
      await runCommand("Failed to save project:", "save_project", { config: record });
      set((state) => ({ projects: [...state.projects, record] }));
      await sendChangeNotice(PROJECTS_CHANGED);
      return record;
    },

    createProjectsBatch(list) {
      return Promise.all(list.map((fields) => get().createProject(fields)));
    },

    async updateProject(projectId, changes) {
      const updatedAt = now();
      patchProject(projectId, (p) => ({ ...p, ...changes, updatedAt }));
      scheduleProjectSave(projectId, { ...changes, updatedAt }, save);
    },

    async deleteProject(projectId) {
      dropPendingSave(projectId);
      forgetLegacyConversion(projectId);
      await runCommand("Failed to delete project:", "delete_project", { id: projectId });
      set((state) => ({ projects: state.projects.filter((p) => p.id !== projectId) }));
      await sendChangeNotice(PROJECTS_CHANGED);
    },

    reorderProjects(movedId, targetId) {
      return reorder("projects", movedId, targetId, "save_projects_order", "Failed to save projects order:", PROJECTS_CHANGED);
    },

    async moveProjectToPosition(projectId, groupId, targetProjectId) {
      const list = get().projects;
      const index = list.findIndex((p) => p.id === projectId);
      if (index >= 0) {
        let projects = list.map((p) =>
          p.id === projectId ? { ...p, groupId: groupId ?? undefined, updatedAt: now() } : p,
        );
        const targetIndex = targetProjectId ? projects.findIndex((p) => p.id === targetProjectId) : -1;
        if (targetIndex >= 0 && targetIndex !== index) projects = arrayMove(projects, index, targetIndex);
        set({ projects });
      }
      if (!isInShell()) return;
      const moved = get().projects.find((p) => p.id === projectId);
      if (moved) {
        try {
          await invoke("save_project", { config: moved });
          await invoke("save_projects_order", { projects: get().projects });
        } catch (error) {
          logFailure("Failed to save project position:", error);
        }
      }
      await sendChangeNotice(PROJECTS_CHANGED);
    },

    assignProjectToGroup(projectId, groupId) {
      return get().updateProject(projectId, { groupId: groupId ?? undefined });
    },

    async toggleStarProject(projectId) {
      patchProject(projectId, (p) => ({ ...p, starred: !p.starred }));
      await writeProject(projectId, "Failed to save project star:");
    },
  };
};
