import type { Workspace } from "../stores/workspaceStore";
import type { WorktreeConfig, WorktreeRef } from "../stores/worktreeStore";

/** A tab record for tests: active, without sessions, unless `extra` says otherwise. */
export const tabRecord = (id: string, projectId: string, extra: Partial<Workspace> = {}): Workspace => ({
  id,
  projectId,
  sessions: [],
  isActive: true,
  ...extra,
});

/** Worktree records for tests, grouped into the worktree store's per-project lists. */
export const worktreeLists = (records: WorktreeRef[]): Record<string, WorktreeConfig[]> => {
  const lists: Record<string, WorktreeConfig[]> = {};
  for (const record of records) {
    const full = { branchName: "", layout: null, createdAt: "", updatedAt: "", ...record } as WorktreeConfig;
    (lists[record.projectId] ??= []).push(full);
  }
  return lists;
};
