import { create } from "zustand";
import type { PaneLayout } from "../lib/layoutTree";

// The worktree records this window knows, with the detached state git gives
// each. The tab store, the tab bar and the tab views read them through the
// functions below. Nothing reads them from the native store or watches them
// yet: until then a worktree tab finds no record and a reload adds none.

/** The fields of a worktree record that the tabs read. */
export interface WorktreeRef {
  id: string;
  projectId: string;
  path: string;
  branchName?: string;
  layout?: PaneLayout | null;
}

/** A worktree whose HEAD git reports detached: plainly, or in a rebase. */
export type DetachedState = "detached" | "rebasing";

export interface WorktreeState {
  worktrees: WorktreeRef[];
  /** By worktree id; a worktree on a branch has no entry. */
  detached: Record<string, DetachedState>;

  loadWorktrees(projectId: string, rootPath: string): Promise<void>;
  startWatching(projectId: string, rootPath: string): void;
  updateWorktreeLayout(worktreeId: string, layout: PaneLayout): void;
}

export const useWorktreeStore = create<WorktreeState>()((set) => ({
  worktrees: [],
  detached: {},

  loadWorktrees: async () => {},
  startWatching: () => {},
  updateWorktreeLayout(worktreeId, layout) {
    set((state) => ({ worktrees: state.worktrees.map((w) => (w.id === worktreeId ? { ...w, layout } : w)) }));
  },
}));

export function getWorktreeById(worktreeId: string): WorktreeRef | undefined {
  return useWorktreeStore.getState().worktrees.find((w) => w.id === worktreeId);
}

export function getWorktreeByPath(path: string): WorktreeRef | undefined {
  return useWorktreeStore.getState().worktrees.find((w) => w.path === path);
}

/** Null while the worktree is on a branch. */
export function getDetachedState(worktreeId: string): DetachedState | null {
  return useWorktreeStore.getState().detached[worktreeId] ?? null;
}

/** A worktree tab's record: by its id, or by its folder when the id changed. */
export function findTabWorktree(tab: { worktreeId?: string; worktreePath?: string }): WorktreeRef | undefined {
  if (!tab.worktreeId) return undefined;
  return getWorktreeById(tab.worktreeId) ?? (tab.worktreePath ? getWorktreeByPath(tab.worktreePath) : undefined);
}
