// What the tab views need of the worktree store: finding a record by folder,
// reloading and watching a project's worktrees, saving a worktree's layout,
// and a notice when the records change. The worktree store registers itself
// here when it is created; until then a worktree tab finds no record.

import type { PaneLayout } from "../lib/layoutTree";
import type { WorktreeRef } from "./worktreeLookup";

export interface WorktreeAccess {
  getWorktreeByPath(path: string): WorktreeRef | undefined;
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
