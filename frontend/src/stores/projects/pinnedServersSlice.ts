import { v4 as uuidv4 } from "uuid";
import type { PinnedServer } from "../../types/projects";
import { now } from "./listOrder";
import { recordWrites } from "./recordWrites";
import type { SliceCreator } from "./state";

export interface PinnedServerFields {
  url: string;
  hostname: string;
  port: number;
  label?: string;
}

/** The servers pinned to a project, newest first; kept in the project's record. */
export interface PinnedServersSlice {
  pinServer(projectId: string, fields: PinnedServerFields): Promise<PinnedServer>;
  unpinServer(projectId: string, serverId: string): Promise<void>;
  updatePinnedServer(projectId: string, serverId: string, changes: Partial<PinnedServer>): Promise<void>;
}

export const createPinnedServersSlice: SliceCreator<PinnedServersSlice> = (set, get) => {
  const { patchProject, writeProject } = recordWrites(set, get);

  return {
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
  };
};
