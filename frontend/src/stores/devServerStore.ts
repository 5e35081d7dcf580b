import { create } from "zustand";
import { v4 as uuidv4 } from "uuid";
import { findServers, hasStopMessage, serverUrl, splitSessionId } from "../lib/devServerUrls";

// The development servers this window's terminals printed, per session. A
// stop message or the shell's exit marks a session's servers inactive, and
// nothing makes them active again; they go with the terminal or by hand.

export interface DevServerUrl {
  id: string;
  url: string;
  hostname: string;
  port: number;
  sessionId: string;
  /** The tab key: a project id, or a worktree id for a worktree tab. */
  projectId: string;
  paneId: string;
  detectedAt: string;
  isActive: boolean;
}

export interface DevServerState {
  urls: DevServerUrl[];
  parseOutput(sessionId: string, text: string): void;
  markSessionInactive(sessionId: string): void;
  clearSessionUrls(sessionId: string): void;
  deleteUrl(url: string, projectId: string): void;
  getUrlsForProject(projectId: string): DevServerUrl[];
  isServerActive(projectId: string, hostname: string, port: number): boolean;
}

const inactive = (urls: DevServerUrl[], sessionId: string) =>
  urls.map((u) => (u.sessionId === sessionId && u.isActive ? { ...u, isActive: false } : u));

export const useDevServerStore = create<DevServerState>()((set, get) => ({
  urls: [],

  parseOutput(sessionId, text) {
    // The cheap test first: output is read for stop messages only while the session has a server.
    if (get().urls.some((u) => u.sessionId === sessionId && u.isActive) && hasStopMessage(text))
      set((s) => ({ urls: inactive(s.urls, sessionId) }));
    const found = findServers(text);
    if (found.length === 0) return;
    const recorded = new Set(
      get()
        .urls.filter((u) => u.sessionId === sessionId)
        .map((u) => `${u.hostname}:${u.port}`),
    );
    const fresh = found.filter((f) => !recorded.has(`${f.hostname}:${f.port}`));
    if (fresh.length === 0) return;
    const { projectId, paneId } = splitSessionId(sessionId);
    const detectedAt = new Date().toISOString();
    const added = fresh.map((f) => ({
      id: uuidv4(),
      url: serverUrl(f),
      hostname: f.hostname,
      port: f.port,
      sessionId,
      projectId,
      paneId,
      detectedAt,
      isActive: true,
    }));
    set((s) => ({ urls: [...s.urls, ...added] }));
  },

  markSessionInactive(sessionId) {
    if (get().urls.some((u) => u.sessionId === sessionId && u.isActive)) set((s) => ({ urls: inactive(s.urls, sessionId) }));
  },

  clearSessionUrls(sessionId) {
    if (get().urls.some((u) => u.sessionId === sessionId)) set((s) => ({ urls: s.urls.filter((u) => u.sessionId !== sessionId) }));
  },

  deleteUrl(url, projectId) {
    set((s) => ({ urls: s.urls.filter((u) => !(u.url === url && u.projectId === projectId)) }));
  },

  getUrlsForProject: (projectId) => get().urls.filter((u) => u.projectId === projectId),

  isServerActive: (projectId, hostname, port) =>
    get().urls.some((u) => u.projectId === projectId && u.hostname === hostname && u.port === port && u.isActive),
}));
