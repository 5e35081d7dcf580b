import { v4 as uuidv4 } from "uuid";
import { create } from "zustand";
import { runCommand, tryCommand, logFailure } from "../lib/commands";
import { isInShell } from "../lib/env";
import { migrateToTreeLayout, type PaneLayout } from "../lib/layoutTree";
import {
  GROUPS_CHANGED,
  PROJECTS_CHANGED,
  listenForOtherWindows,
  sendChangeNotice,
} from "../lib/notices";
import { invoke } from "../lib/shell/core";
import type { UnlistenFn } from "../lib/shell/event";
import type { NoteAttachment, NoteItem, PinnedServer, ProjectConfig, ProjectGroup } from "../types/projects";

// The window's copy of the projects and groups. Each change is made in memory
// first, written whole to the native store and then announced, so the other
// windows reload their lists.

/** Colours offered for groups, projects, tabs and note categories, in order. */
export const GROUP_COLORS = [
  "#f87171",
  "#fb923c",
  "#fbbf24",
  "#a3e635",
  "#4ade80",
  "#2dd4bf",
  "#38bdf8",
  "#818cf8",
  "#c084fc",
  "#f472b6",
] as const;

const PROJECT_SAVE_DELAY_MS = 300;

/** The first palette colour not in use; when all are, the next in rotation. */
export function nextGroupColor(colors: readonly (string | null | undefined)[]): string {
  const used = new Set(colors.filter((c): c is string => !!c));
  const free = GROUP_COLORS.find((c) => !used.has(c));
  return free ?? GROUP_COLORS[colors.length % GROUP_COLORS.length];
}

export type NewProjectFields = Partial<ProjectConfig> & Pick<ProjectConfig, "name" | "rootPath" | "layout">;
export interface PinnedServerFields {
  url: string;
  hostname: string;
  port: number;
  label?: string;
}

export interface ProjectState {
  projects: ProjectConfig[];
  groups: ProjectGroup[];

  /** False when the list could not be read (the store keeps its list). */
  loadProjects(): Promise<boolean>;
  loadGroups(): Promise<void>;

  createProject(fields: NewProjectFields): Promise<ProjectConfig>;
  createProjectsBatch(list: NewProjectFields[]): Promise<ProjectConfig[]>;
  updateProject(projectId: string, changes: Partial<ProjectConfig>): Promise<void>;
  deleteProject(projectId: string): Promise<void>;
  reorderProjects(movedId: string, targetId: string): Promise<void>;
  moveProjectToPosition(projectId: string, groupId: string | null, targetProjectId?: string): Promise<void>;
  assignProjectToGroup(projectId: string, groupId: string | null): Promise<void>;
  toggleStarProject(projectId: string): Promise<void>;

  pinServer(projectId: string, fields: PinnedServerFields): Promise<PinnedServer>;
  unpinServer(projectId: string, serverId: string): Promise<void>;
  updatePinnedServer(projectId: string, serverId: string, changes: Partial<PinnedServer>): Promise<void>;

  addNote(projectId: string, content?: string, categoryValues?: Record<string, string>): Promise<NoteItem>;
  updateNote(projectId: string, noteId: string, content: string, attachments?: NoteAttachment[]): Promise<void>;
  deleteNote(projectId: string, noteId: string): Promise<void>;
  reorderNotes(projectId: string, movedId: string, targetId: string): Promise<void>;
  toggleStarNote(projectId: string, noteId: string): Promise<void>;
  setNoteCategoryValue(projectId: string, noteId: string, categoryId: string, valueId: string | null): Promise<void>;

  createGroup(name: string): Promise<ProjectGroup>;
  updateGroup(groupId: string, changes: Partial<ProjectGroup>): Promise<void>;
  deleteGroup(groupId: string): Promise<void>;
  reorderGroups(movedId: string, targetId: string): Promise<void>;

  addGroupNote(groupId: string, content?: string, categoryValues?: Record<string, string>): Promise<NoteItem>;
  updateGroupNote(groupId: string, noteId: string, content: string, attachments?: NoteAttachment[]): Promise<void>;
  deleteGroupNote(groupId: string, noteId: string): Promise<void>;
  reorderGroupNotes(groupId: string, movedId: string, targetId: string): Promise<void>;
  toggleStarGroupNote(groupId: string, noteId: string): Promise<void>;
  setGroupNoteCategoryValue(groupId: string, noteId: string, categoryId: string, valueId: string | null): Promise<void>;
}

const now = (): string => new Date().toISOString();

/** Moves an item to the target's index (after it moving down, before it moving up). */
function arrayMove<T>(list: T[], from: number, to: number): T[] {
  const copy = [...list];
  const [item] = copy.splice(from, 1);
  copy.splice(to, 0, item);
  return copy;
}

function moveById<T extends { id: string }>(list: T[], movedId: string, targetId: string): T[] {
  const from = list.findIndex((item) => item.id === movedId);
  const to = list.findIndex((item) => item.id === targetId);
  return from < 0 || to < 0 ? list : arrayMove(list, from, to);
}

// Debounced project saves. `changes` holds what updateProject changed since
// the timer last fired, `inFlight` what fired saves carry until they are
// answered; a reload from another window's notice applies both again, so a
// pending change is neither lost nor written back stale.
interface PendingProjectSave {
  timer: ReturnType<typeof setTimeout> | null;
  changes: Partial<ProjectConfig>;
  inFlight: Partial<ProjectConfig>[];
}
const pendingSaves = new Map<string, PendingProjectSave>();

function withPendingChanges(project: ProjectConfig): ProjectConfig {
  const pending = pendingSaves.get(project.id);
  if (!pending) return project;
  let merged = project;
  for (const changes of [...pending.inFlight, pending.changes]) merged = { ...merged, ...changes };
  return merged;
}

function dropPendingSave(projectId: string): void {
  const pending = pendingSaves.get(projectId);
  if (pending?.timer) clearTimeout(pending.timer);
  pendingSaves.delete(projectId);
}

// Older flat layouts are converted on every load; the conversion is kept per
// project so that repeated reloads give the same split and pane ids.
const legacyConversions = new Map<string, { source: string; layout: PaneLayout }>();

function normalizeProject(project: ProjectConfig): ProjectConfig {
  const layout = project.layout as unknown;
  if (layout && typeof layout === "object" && "root" in layout) return project;
  const source = JSON.stringify(layout ?? null);
  const cached = legacyConversions.get(project.id);
  if (cached?.source === source) return { ...project, layout: cached.layout };
  const converted = migrateToTreeLayout(project.layout);
  legacyConversions.set(project.id, { source, layout: converted });
  return { ...project, layout: converted };
}

// Note changes shared by projects and groups.
type NoteOwner = { notes?: NoteItem[]; updatedAt: string };

function makeNote(content: string, categoryValues?: Record<string, string>): NoteItem {
  const time = now();
  const withValues = categoryValues && Object.keys(categoryValues).length > 0;
  return { id: uuidv4(), content, ...(withValues ? { categoryValues } : {}), createdAt: time, updatedAt: time };
}

const noteChanges = {
  add<O extends NoteOwner>(owner: O, note: NoteItem): O {
    return { ...owner, notes: [note, ...(owner.notes ?? [])], updatedAt: now() };
  },
  update<O extends NoteOwner>(owner: O, noteId: string, content: string, attachments?: NoteAttachment[]): O {
    if (!owner.notes) return owner;
    const time = now();
    const notes = owner.notes.map((note) =>
      note.id === noteId
        ? { ...note, content, ...(attachments !== undefined ? { attachments } : {}), updatedAt: time }
        : note,
    );
    return { ...owner, notes, updatedAt: time };
  },
  remove<O extends NoteOwner>(owner: O, noteId: string): O {
    if (!owner.notes) return owner;
    return { ...owner, notes: owner.notes.filter((note) => note.id !== noteId), updatedAt: now() };
  },
  reorder<O extends NoteOwner>(owner: O, movedId: string, targetId: string): O {
    if (!owner.notes) return owner;
    const notes = moveById(owner.notes, movedId, targetId);
    return notes === owner.notes ? owner : { ...owner, notes, updatedAt: now() };
  },
  toggleStar<O extends NoteOwner>(owner: O, noteId: string): O {
    if (!owner.notes) return owner;
    const notes = owner.notes.map((note) => (note.id === noteId ? { ...note, starred: !note.starred } : note));
    return { ...owner, notes };
  },
  setCategoryValue<O extends NoteOwner>(owner: O, noteId: string, categoryId: string, valueId: string | null): O {
    if (!owner.notes?.some((note) => note.id === noteId)) return owner;
    const time = now();
    const notes = owner.notes.map((note) => {
      if (note.id !== noteId) return note;
      const categoryValues = { ...(note.categoryValues ?? {}) };
      if (valueId) categoryValues[categoryId] = valueId;
      else delete categoryValues[categoryId];
      return { ...note, categoryValues, updatedAt: time };
    });
    return { ...owner, notes, updatedAt: time };
  },
};

// How each kind of record is saved and announced.
const RECORD_WRITES = {
  projects: { command: "save_project", argument: "config", notice: PROJECTS_CHANGED },
  groups: { command: "save_group", argument: "group", notice: GROUPS_CHANGED },
} as const;

export const useProjectStore = create<ProjectState>()((set, get) => {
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
  const writeProject = (projectId: string, failureText: string) => writeRecord("projects", projectId, failureText);
  const writeGroup = (groupId: string, failureText: string) => writeRecord("groups", groupId, failureText);

  /** The note edits of one kind of owner; `noun` names its notes in the failure texts. */
  const noteEdits = <O extends NoteOwner>(
    patch: (ownerId: string, change: (owner: O) => O) => void,
    write: (ownerId: string, failureText: string) => Promise<void>,
    noun: string,
  ) => ({
    async add(ownerId: string, content = "", categoryValues?: Record<string, string>): Promise<NoteItem> {
      const note = makeNote(content, categoryValues);
      patch(ownerId, (o) => noteChanges.add(o, note));
      await write(ownerId, `Failed to add ${noun}:`);
      return note;
    },
    async update(ownerId: string, noteId: string, content: string, attachments?: NoteAttachment[]): Promise<void> {
      patch(ownerId, (o) => noteChanges.update(o, noteId, content, attachments));
      await write(ownerId, `Failed to update ${noun}:`);
    },
    async remove(ownerId: string, noteId: string): Promise<void> {
      patch(ownerId, (o) => noteChanges.remove(o, noteId));
      await write(ownerId, `Failed to delete ${noun}:`);
    },
    async reorder(ownerId: string, movedId: string, targetId: string): Promise<void> {
      if (movedId === targetId) return;
      patch(ownerId, (o) => noteChanges.reorder(o, movedId, targetId));
      await write(ownerId, `Failed to reorder ${noun}s:`);
    },
    async toggleStar(ownerId: string, noteId: string): Promise<void> {
      patch(ownerId, (o) => noteChanges.toggleStar(o, noteId));
      await write(ownerId, `Failed to toggle ${noun} star:`);
    },
    async setCategoryValue(ownerId: string, noteId: string, categoryId: string, valueId: string | null): Promise<void> {
      patch(ownerId, (o) => noteChanges.setCategoryValue(o, noteId, categoryId, valueId));
      await write(ownerId, `Failed to save ${noun} category value:`);
    },
  });
  const projectNotes = noteEdits(patchProject, writeProject, "note");
  const groupNotes = noteEdits(patchGroup, writeGroup, "group note");

  const flushProjectSave = async (projectId: string): Promise<void> => {
    const pending = pendingSaves.get(projectId);
    if (!pending) return;
    const changes = pending.changes;
    pending.timer = null;
    pending.changes = {};
    pending.inFlight.push(changes);
    try {
      await writeProject(projectId, "Failed to save project:");
    } finally {
      pending.inFlight.splice(pending.inFlight.indexOf(changes), 1);
      const idle = !pending.timer && pending.inFlight.length === 0 && Object.keys(pending.changes).length === 0;
      if (idle && pendingSaves.get(projectId) === pending) pendingSaves.delete(projectId);
    }
  };

  const scheduleProjectSave = (projectId: string, changes: Partial<ProjectConfig>): void => {
    let pending = pendingSaves.get(projectId);
    if (!pending) {
      pending = { timer: null, changes: {}, inFlight: [] };
      pendingSaves.set(projectId, pending);
    }
    pending.changes = { ...pending.changes, ...changes };
    if (pending.timer) clearTimeout(pending.timer);
    pending.timer = setTimeout(() => void flushProjectSave(projectId), PROJECT_SAVE_DELAY_MS);
  };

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
    projects: [],
    groups: [],

    async loadProjects() {
      const answer = await tryCommand<ProjectConfig[]>("Failed to load projects:", "list_projects");
      if (!answer.ok) return false;
      const projects = (answer.value ?? []).map(normalizeProject).map(withPendingChanges);
      set({ projects });
      return true;
    },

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
      scheduleProjectSave(projectId, { ...changes, updatedAt });
    },

    async deleteProject(projectId) {
      dropPendingSave(projectId);
      legacyConversions.delete(projectId);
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

    async pinServer(projectId, fields) {
      const server: PinnedServer = { ...fields, id: uuidv4(), pinnedAt: now() };
      patchProject(projectId, (p) => ({
        ...p,
        pinnedServers: [server, ...(p.pinnedServers ?? [])],
        updatedAt: now(),
      }));
      await writeProject(projectId, "Failed to pin server:");
      return server;
    },

    async unpinServer(projectId, serverId) {
      patchProject(projectId, (p) => ({
        ...p,
        ...(p.pinnedServers ? { pinnedServers: p.pinnedServers.filter((s) => s.id !== serverId) } : {}),
        updatedAt: now(),
      }));
      await writeProject(projectId, "Failed to unpin server:");
    },

    async updatePinnedServer(projectId, serverId, changes) {
      patchProject(projectId, (p) => ({
        ...p,
        ...(p.pinnedServers
          ? { pinnedServers: p.pinnedServers.map((s) => (s.id === serverId ? { ...s, ...changes } : s)) }
          : {}),
        updatedAt: now(),
      }));
      await writeProject(projectId, "Failed to update pinned server:");
    },

    addNote: projectNotes.add,
    updateNote: projectNotes.update,
    deleteNote: projectNotes.remove,
    reorderNotes: projectNotes.reorder,
    toggleStarNote: projectNotes.toggleStar,
    setNoteCategoryValue: projectNotes.setCategoryValue,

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

    addGroupNote: groupNotes.add,
    updateGroupNote: groupNotes.update,
    deleteGroupNote: groupNotes.remove,
    reorderGroupNotes: groupNotes.reorder,
    toggleStarGroupNote: groupNotes.toggleStar,
    setGroupNoteCategoryValue: groupNotes.setCategoryValue,
  };
});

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
