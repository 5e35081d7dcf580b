// What the tab views need of the worktree store: finding a record by folder,
// its detached state, reloading and watching a project's worktrees, saving a
// worktree's layout, and a notice when the records change. The worktree store
// registers itself here when it is created; until then a worktree tab finds
// no record.

import type { PaneLayout } from "../lib/layoutTree";
import type { WorktreeRef } from "./worktreeLookup";

/** A worktree whose HEAD git reports detached: plainly, or in a rebase. */
export type DetachedState = "detached" | "rebasing";

export interface WorktreeAccess {
  getWorktreeByPath(path: string): WorktreeRef | undefined;
  /** Null while the worktree is on a branch. */
  getDetachedState?(worktreeId: string): DetachedState | null;
  loadWorktrees(projectId: string, rootPath: string): Promise<void>;
  startWatching(projectId: string, rootPath: string): void;
  updateWorktreeLayout(worktreeId: string, layout: PaneLayout): void;
  /** Calls the listener after every change of the records; gives back the stop function. */
  subscribe(listener: () => void): () => void;
}

const none: WorktreeAccess = {
  getWorktreeByPath: () => undefined,
  loadWorktrees: async () => {},
  startWatching: () => {},
  updateWorktreeLayout: () => {},
  subscribe: () => () => {},
};

let access: WorktreeAccess = none;

export function setWorktreeAccess(next: WorktreeAccess | null): void {
  access = next ?? none;
}

export function worktreeAccess(): WorktreeAccess {
  return access;
}
