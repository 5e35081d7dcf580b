import type { Workspace } from "../stores/workspaceStore";

/** A tab record for tests: active, without sessions, unless `extra` says otherwise. */
export const tabRecord = (id: string, projectId: string, extra: Partial<Workspace> = {}): Workspace => ({
  id,
  projectId,
  sessions: [],
  isActive: true,
  ...extra,
});
