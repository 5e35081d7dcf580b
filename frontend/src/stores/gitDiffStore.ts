import { create } from "zustand";

// The change statistics of the projects open in this window and the changes
// overlay's state. The refresh rules and the overlay come with the overlay.

export interface GitFileStat {
  path: string;
  status: string;
  insertions: number;
  deletions: number;
  [key: string]: unknown;
}

export interface GitDiffStat {
  is_git_repo: boolean;
  files_changed: number;
  insertions: number;
  deletions: number;
  files: GitFileStat[];
  [key: string]: unknown;
}

export interface GitDiffState {
  stats: Record<string, GitDiffStat>;
  overlayProjectId: string | null;
  overlayRootPath: string | null;
  openOverlay(projectId: string, rootPath: string): void;
  closeOverlay(): void;
}

export const useGitDiffStore = create<GitDiffState>()((set) => ({
  stats: {},
  overlayProjectId: null,
  overlayRootPath: null,
  openOverlay: (projectId, rootPath) => set({ overlayProjectId: projectId, overlayRootPath: rootPath }),
  closeOverlay: () => set({ overlayProjectId: null, overlayRootPath: null }),
}));
