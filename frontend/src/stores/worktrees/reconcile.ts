import type { PaneLayout } from "../../lib/layoutTree";

// Matching a project's stored worktree records to the worktrees git lists,
// by folder path. Pure: the store carries out the saves, deletions and tab
// re-pointings it decides.

/** A stored worktree record. `starred` and `sortOrder` read as false and 0 when absent. */
export interface WorktreeConfig {
  id: string;
  projectId: string;
  branchName: string;
  path: string;
  layout: PaneLayout | null;
  starred?: boolean;
  sortOrder?: number;
  createdAt: string;
  updatedAt: string;
}

/** A linked worktree as git lists it (never the main one). */
export interface GitWorktreeInfo {
  branchName: string;
  path: string;
  head: string;
  isBare: boolean;
  isDetached: boolean;
  isRebasing: boolean;
}

/** A worktree whose HEAD git reports detached: plainly, or in a rebase. */
export type DetachedState = "detached" | "rebasing";

export interface TabRef {
  id: string;
  worktreeId?: string;
  worktreePath?: string;
}

export interface ReconcileInput {
  projectId: string;
  /** Git's list, in git's order. */
  git: GitWorktreeInfo[];
  /** The stored records, in stored order. */
  stored: WorktreeConfig[];
  /** Every tab of the window, of any project. */
  tabs: TabRef[];
  now: string;
  newId(): string;
}

export interface Reconciled {
  list: WorktreeConfig[];
  detachedStates: Record<string, DetachedState>;
  saves: WorktreeConfig[];
  deletes: string[];
  /** [tab id, record id] */
  repoints: [string, string][];
}

const detachedStateOf = (info: GitWorktreeInfo): DetachedState | null =>
  info.isDetached ? (info.isRebasing ? "rebasing" : "detached") : null;

/**
 * The new list keeps the stored order (a user's reorder survives git's own
 * order); worktrees new to the store follow in git's order, then records
 * git no longer lists that a tab still shows. Of two stored records for one
 * path the later one is used and the other deleted, so a worktree never
 * shows twice.
 */
/** The record of a worktree new to the store: no layout of its own yet. */
export function newWorktreeRecord(id: string, projectId: string, info: GitWorktreeInfo, now: string): WorktreeConfig {
  return { id, projectId, branchName: info.branchName, path: info.path, layout: null, createdAt: now, updatedAt: now };
}

export function reconcile({ projectId, git, stored, tabs, now, newId }: ReconcileInput): Reconciled {
  const byPath = new Map<string, WorktreeConfig>();
  for (const record of stored) byPath.set(record.path, record);
  const listed = new Set(git.map((info) => info.path));
  const shownIds = new Set(tabs.map((t) => t.worktreeId).filter((id): id is string => id !== undefined));

  const saves: WorktreeConfig[] = [];
  const deletes: string[] = [];
  const detachedStates: Record<string, DetachedState> = {};
  const current = new Map<string, WorktreeConfig>();
  const created: WorktreeConfig[] = [];

  for (const info of git) {
    const known = byPath.get(info.path);
    const state = detachedStateOf(info);
    if (known) {
      if (current.has(known.id)) continue;
      let record = known;
      if (!info.isDetached && info.branchName !== known.branchName) {
        record = { ...known, branchName: info.branchName, updatedAt: now };
        saves.push(record);
      }
      current.set(known.id, record);
      if (state) detachedStates[known.id] = state;
    } else {
      const record = newWorktreeRecord(newId(), projectId, info, now);
      byPath.set(info.path, record);
      current.set(record.id, record);
      created.push(record);
      saves.push(record);
      if (state) detachedStates[record.id] = state;
    }
  }

  const list: WorktreeConfig[] = [];
  const kept: WorktreeConfig[] = [];
  for (const record of stored) {
    const chosen = current.get(record.id);
    if (chosen) {
      if (!list.includes(chosen)) list.push(chosen);
    } else if (listed.has(record.path)) {
      deletes.push(record.id);
    } else if (shownIds.has(record.id)) {
      if (!kept.some((r) => r.id === record.id)) kept.push(record);
    } else {
      deletes.push(record.id);
    }
  }
  list.push(...created, ...kept);

  const ids = new Set(list.map((r) => r.id));
  const repoints: [string, string][] = [];
  for (const tab of tabs) {
    if (!tab.worktreeId || !tab.worktreePath || ids.has(tab.worktreeId)) continue;
    const record = list.find((r) => r.path === tab.worktreePath);
    if (record) repoints.push([tab.id, record.id]);
  }

  return { list, detachedStates, saves, deletes, repoints };
}
