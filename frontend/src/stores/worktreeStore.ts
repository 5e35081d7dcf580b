import { v4 as uuidv4 } from "uuid";
import { create } from "zustand";
import { logFailure, ownLabel } from "../lib/commands";
import { holdListener } from "../lib/listeners";
import { isInShell } from "../lib/env";
import type { PaneLayout } from "../lib/layoutTree";
import { WORKTREES_DB_CHANGED, notify, type WorktreesDbChange } from "../lib/notices";
import { invoke } from "../lib/shell/core";
import { listen } from "../lib/shell/event";
import { useWorkspaceStore } from "./workspaceStore";
import { ProjectQueue } from "./worktrees/projectQueue";
import { newWorktreeRecord, reconcile, type DetachedState, type GitWorktreeInfo, type WorktreeConfig } from "./worktrees/reconcile";

// Each project's linked git worktrees as stored records, kept in step with
// three parties: git itself (the list is reconciled with git's by path), the
// native store (records are saved whole), and the other windows
// ("worktrees-db-changed" after this window changed records; the core's
// "worktrees-changed" when git's metadata changed). Worktree tabs are tabs of
// the workspace store that carry a worktree id and path.

export type { DetachedState, GitWorktreeInfo, WorktreeConfig } from "./worktrees/reconcile";
/** The fields of a record the tabs read. */
export type WorktreeRef = Pick<WorktreeConfig, "id" | "projectId" | "path"> & Partial<WorktreeConfig>;

export const WORKTREES_CHANGED = "worktrees-changed";
export const LAYOUT_SAVE_DELAY_MS = 300;

/** Git refused to remove a worktree whose folder is still there; the message is git's. */
export class WorktreeRemovalRefused extends Error {}

export interface WorktreeState {
  /** Project id → its records in display order; no entry: not loaded in this window. */
  worktrees: Record<string, WorktreeConfig[]>;
  watchedProjects: Set<string>;
  /** By worktree id; a worktree on a branch has no entry. */
  detachedStates: Record<string, DetachedState>;

  loadWorktrees(projectId: string, rootPath: string): Promise<void>;
  syncWorktrees(projectId: string, rootPath: string): Promise<void>;
  createWorktree(projectId: string, rootPath: string, branchName: string, startPoint?: string): Promise<WorktreeConfig>;
  deleteWorktree(
    worktreeId: string,
    rootPath: string,
    worktreePath: string,
    deleteBranch: boolean,
    branchName: string,
  ): Promise<void>;
  renameWorktree(worktreeId: string, newBranchName: string): Promise<void>;
  updateWorktreeLayout(worktreeId: string, layout: PaneLayout): void;
  toggleStarWorktree(worktreeId: string): Promise<void>;
  reorderWorktrees(projectId: string, activeId: string, overId: string): Promise<void>;
  startWatching(projectId: string, rootPath: string): Promise<void>;
  stopWatching(projectId: string): void;
  getWorktreesForProject(projectId: string): WorktreeConfig[];
  getWorktreeById(worktreeId: string): WorktreeConfig | undefined;
  getWorktreeByPath(path: string): WorktreeConfig | undefined;
  getDetachedState(worktreeId: string): DetachedState | null;
}

/** Shared by every project without a list, so views comparing results do not redraw. */
const NO_WORKTREES: WorktreeConfig[] = [];
const layoutSaves = new Map<string, ReturnType<typeof setTimeout>>();
const queue = new ProjectQueue();

const nowText = () => new Date().toISOString();

const saveInBackground = (config: WorktreeConfig) =>
  void invoke("save_worktree", { config }).catch(() => {});

const announce = (projectId: string) =>
  void notify(WORKTREES_DB_CHANGED, { projectId, source: ownLabel() } satisfies WorktreesDbChange);

function findRecord(
  lists: Record<string, WorktreeConfig[]>,
  match: (w: WorktreeConfig) => boolean,
): WorktreeConfig | undefined {
  for (const list of Object.values(lists)) {
    const found = list.find(match);
    if (found) return found;
  }
  return undefined;
}

export const useWorktreeStore = create<WorktreeState>()((set, get) => {
  const setList = (projectId: string, list: WorktreeConfig[]) =>
    set((state) => ({ worktrees: { ...state.worktrees, [projectId]: list } }));

  const replaceRecord = (record: WorktreeConfig) =>
    set((state) => {
      const list = state.worktrees[record.projectId];
      if (!list) return {};
      return { worktrees: { ...state.worktrees, [record.projectId]: list.map((w) => (w.id === record.id ? record : w)) } };
    });

  const runReconciliation = async (projectId: string, rootPath: string): Promise<void> => {
    let git: GitWorktreeInfo[];
    try {
      git = await invoke<GitWorktreeInfo[]>("git_worktree_list", { rootPath });
    } catch (error) {
      console.warn("[worktrees] git worktree list failed:", error);
      const current = get().worktrees[projectId];
      if (current && current.length > 0) return;
      try {
        const stored = await invoke<WorktreeConfig[]>("list_worktrees", { projectId });
        if (stored.length > 0) {
          setList(projectId, stored);
          return;
        }
      } catch {
        // Falls through to an empty list.
      }
      setList(projectId, []);
      return;
    }
    try {
      const stored = await invoke<WorktreeConfig[]>("list_worktrees", { projectId });
      const tabs = useWorkspaceStore.getState().workspaces;
      const result = reconcile({ projectId, git, stored, tabs, now: nowText(), newId: uuidv4 });
      for (const record of result.saves) saveInBackground(record);
      for (const id of result.deletes) void invoke("delete_worktree", { id }).catch(() => {});
      for (const [tabId, worktreeId] of result.repoints) useWorkspaceStore.getState().updateWorktreeId(tabId, worktreeId);
      set((state) => {
        const detachedStates = { ...state.detachedStates };
        for (const old of state.worktrees[projectId] ?? []) delete detachedStates[old.id];
        return {
          worktrees: { ...state.worktrees, [projectId]: result.list },
          detachedStates: { ...detachedStates, ...result.detachedStates },
        };
      });
      console.log("[worktrees] reconciled", result.list.length, "worktrees for", projectId);
    } catch (error) {
      logFailure("Failed to reconcile worktrees:", error);
    }
  };

  return {
    worktrees: {},
    watchedProjects: new Set(),
    detachedStates: {},

    loadWorktrees(projectId, rootPath) {
      if (!isInShell()) return Promise.resolve();
      return queue.reconcile(projectId, "join", () => runReconciliation(projectId, rootPath));
    },

    syncWorktrees(projectId, rootPath) {
      if (!isInShell()) return Promise.resolve();
      // A change notice may describe what a running reconciliation read too early.
      return queue.reconcile(projectId, "fresh", () => runReconciliation(projectId, rootPath));
    },

    createWorktree(projectId, rootPath, branchName, startPoint) {
      if (!isInShell()) return Promise.reject(new Error("Worktrees need the desktop application"));
      // Queued: a reconciliation that the new folder sets off must see the saved record.
      return queue.exclusive(projectId, async () => {
        const info = await invoke<GitWorktreeInfo>("git_worktree_add", {
          rootPath,
          branchName,
          ...(startPoint ? { startPoint } : {}),
        });
        const record = newWorktreeRecord(uuidv4(), projectId, info, nowText());
        await invoke("save_worktree", { config: record });
        set((state) => ({
          worktrees: {
            ...state.worktrees,
            [projectId]: [...(state.worktrees[projectId] ?? []).filter((w) => w.path !== record.path), record],
          },
        }));
        announce(projectId);
        return record;
      });
    },

    deleteWorktree(worktreeId, rootPath, worktreePath, deleteBranch, branchName) {
      if (!isInShell()) return Promise.resolve();
      const projectId = Object.entries(get().worktrees).find(([, list]) => list.some((w) => w.id === worktreeId))?.[0];
      const remove = async () => {
        try {
          await invoke("git_worktree_remove", { rootPath, worktreePath });
        } catch (error) {
          logFailure("Failed to remove worktree:", error);
          // A folder git kept (a locked worktree) still holds the user's work:
          // its record, branch and tab stay. One already gone is cleaned up.
          const folder = await invoke<{ exists: boolean }>("check_path", { path: worktreePath }).catch(() => null);
          if (folder?.exists !== false) throw new WorktreeRemovalRefused(String(error));
        }
        if (deleteBranch && branchName) {
          await invoke("git_branch_delete", { rootPath, branchName }).catch((error) =>
            logFailure("Failed to delete branch:", error),
          );
        }
        await invoke("delete_worktree", { id: worktreeId });
        if (projectId === undefined) return;
        set((state) => ({
          worktrees: {
            ...state.worktrees,
            [projectId]: (state.worktrees[projectId] ?? []).filter((w) => w.id !== worktreeId),
          },
        }));
        announce(projectId);
      };
      return projectId === undefined ? remove() : queue.exclusive(projectId, remove);
    },

    async renameWorktree(worktreeId, newBranchName) {
      const record = get().getWorktreeById(worktreeId);
      if (!isInShell() || !record) return;
      await invoke("git_worktree_rename", { worktreePath: record.path, newBranchName });
      const renamed = { ...(get().getWorktreeById(worktreeId) ?? record), branchName: newBranchName, updatedAt: nowText() };
      await invoke("save_worktree", { config: renamed });
      replaceRecord(renamed);
    },

    updateWorktreeLayout(worktreeId, layout) {
      const record = get().getWorktreeById(worktreeId);
      if (!isInShell() || !record) return;
      replaceRecord({ ...record, layout, updatedAt: nowText() });
      const pending = layoutSaves.get(worktreeId);
      if (pending) clearTimeout(pending);
      layoutSaves.set(
        worktreeId,
        setTimeout(() => {
          layoutSaves.delete(worktreeId);
          const current = get().getWorktreeById(worktreeId);
          if (!current) return;
          invoke("save_worktree", { config: current }).catch((error) =>
            logFailure("Failed to save worktree layout:", error),
          );
        }, LAYOUT_SAVE_DELAY_MS),
      );
    },

    async toggleStarWorktree(worktreeId) {
      const record = get().getWorktreeById(worktreeId);
      if (!record) return;
      const flipped = { ...record, starred: !record.starred };
      replaceRecord(flipped);
      if (!isInShell()) return;
      try {
        await invoke("save_worktree", { config: flipped });
        announce(record.projectId);
      } catch (error) {
        logFailure("Failed to star worktree:", error);
      }
    },

    async reorderWorktrees(projectId, activeId, overId) {
      if (activeId === overId) return;
      const list = get().worktrees[projectId];
      if (!list) return;
      const from = list.findIndex((w) => w.id === activeId);
      const to = list.findIndex((w) => w.id === overId);
      if (from < 0 || to < 0) return;
      const reordered = [...list];
      const [moved] = reordered.splice(from, 1);
      reordered.splice(to, 0, moved);
      setList(projectId, reordered);
      if (!isInShell()) return;
      try {
        await invoke("save_worktrees_order", { worktrees: reordered });
        announce(projectId);
      } catch (error) {
        logFailure("Failed to reorder worktrees:", error);
      }
    },

    async startWatching(projectId, rootPath) {
      if (!isInShell() || get().watchedProjects.has(projectId)) return;
      try {
        await invoke("watch_worktrees", { rootPath });
        set((state) => ({ watchedProjects: new Set(state.watchedProjects).add(projectId) }));
      } catch (error) {
        logFailure("Failed to watch worktrees:", error);
      }
    },

    stopWatching(projectId) {
      set((state) => {
        const watchedProjects = new Set(state.watchedProjects);
        watchedProjects.delete(projectId);
        return { watchedProjects };
      });
    },

    getWorktreesForProject: (projectId) => get().worktrees[projectId] ?? NO_WORKTREES,
    getWorktreeById: (worktreeId) => findRecord(get().worktrees, (w) => w.id === worktreeId),
    getWorktreeByPath: (path) => findRecord(get().worktrees, (w) => w.path === path),
    getDetachedState: (worktreeId) => get().detachedStates[worktreeId] ?? null,
  };
});

export const getWorktreeById = (worktreeId: string) => useWorktreeStore.getState().getWorktreeById(worktreeId);
export const getWorktreeByPath = (path: string) => useWorktreeStore.getState().getWorktreeByPath(path);
export const getDetachedState = (worktreeId: string) => useWorktreeStore.getState().getDetachedState(worktreeId);

/** A worktree tab's record: by its id, or by its folder when the id changed. */
export function findTabWorktree(tab: { worktreeId?: string; worktreePath?: string }): WorktreeConfig | undefined {
  if (!tab.worktreeId) return undefined;
  return getWorktreeById(tab.worktreeId) ?? (tab.worktreePath ? getWorktreeByPath(tab.worktreePath) : undefined);
}

/**
 * Follows git and the other windows: a change of a repository's worktrees
 * reconciles the first loaded project with that folder; another window's
 * record change reloads that project. Gives back the function that stops it.
 */
export function initWorktreeSync(rootPathOf: (projectId: string) => string | undefined): () => void {
  if (!isInShell()) return () => {};
  const label = ownLabel();
  const failed = (error: unknown) => {
    logFailure("Failed to set up worktree sync:", error);
    return () => {};
  };
  const stopGit = holdListener(
    listen<{ rootPath: string }>(WORKTREES_CHANGED, (event) => {
      const rootPath = event.payload?.rootPath;
      const state = useWorktreeStore.getState();
      const projectId = Object.keys(state.worktrees).find((id) => rootPathOf(id) === rootPath);
      if (projectId && rootPath) void state.syncWorktrees(projectId, rootPath);
    }).catch(failed),
  );
  const stopRecords = holdListener(
    listen<WorktreesDbChange>(WORKTREES_DB_CHANGED, (event) => {
      const { projectId, source } = event.payload ?? ({} as Partial<WorktreesDbChange>);
      if (source === label || !projectId) return;
      const rootPath = rootPathOf(projectId);
      if (rootPath) void useWorktreeStore.getState().syncWorktrees(projectId, rootPath);
    }).catch(failed),
  );
  return () => {
    stopGit();
    stopRecords();
  };
}
