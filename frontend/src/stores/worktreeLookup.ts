// The tab store needs a worktree's path and layout when it opens or moves a
// worktree tab. The worktree store registers its lookup here when it is
// created, so that the tab store does not load it before it is needed.

import type { PaneLayout } from "../lib/layoutTree";

/** The fields of a worktree record that the tab store reads. */
export interface WorktreeRef {
  id: string;
  projectId: string;
  path: string;
  branchName?: string;
  layout?: PaneLayout | null;
}

export type WorktreeLookup = (worktreeId: string) => WorktreeRef | undefined;

let lookup: WorktreeLookup | null = null;

export function setWorktreeLookup(fn: WorktreeLookup | null): void {
  lookup = fn;
}

export function getWorktreeById(worktreeId: string): WorktreeRef | undefined {
  return lookup?.(worktreeId);
}
