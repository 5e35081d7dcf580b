import { create } from "zustand";
import { logFailure } from "../lib/commands";
import { isInShell } from "../lib/env";
import { invoke } from "../lib/shell/core";

// The uncommitted changes of the projects open in this window and the
// changes overlay's state. The statistics are kept fresh without polling:
// when watching starts, when the active project changes, when the overlay
// opens, and some seconds after terminal output stops (with a ceiling, so
// endless output still refreshes). A hidden page refreshes nothing.

export interface GitFileStat {
  path: string;
  insertions: number;
  deletions: number;
  status: string;
}

export interface GitDiffStat {
  is_git_repo: boolean;
  branch: string;
  files_changed: number;
  insertions: number;
  deletions: number;
  files: GitFileStat[];
}

export interface GitFileDiff {
  path: string;
  old_content: string;
  new_content: string;
  diff_text: string;
  status: string;
  language: string;
}

export interface WatchedProject {
  id: string;
  rootPath: string;
}

export const STAT_REFRESH_DELAY_MS = 10_000;
export const STAT_REFRESH_MAX_WAIT_MS = 30_000;

export interface GitDiffState {
  stats: Record<string, GitDiffStat>;
  overlayProjectId: string | null;
  overlayRootPath: string | null;
  selectedFilePath: string | null;
  fileDiff: GitFileDiff | null;
  fileDiffLoading: boolean;
  diffCache: Record<string, GitFileDiff>;
  staleDiffs: boolean;

  startWatching(provider: () => WatchedProject[]): void;
  stopWatching(): void;
  onPtyOutput(): void;
  fetchStat(projectId: string, rootPath: string): Promise<void>;
  openOverlay(projectId: string, rootPath: string): void;
  closeOverlay(): void;
  refreshDiffs(): Promise<void>;
  selectFile(path: string): Promise<void>;
  preloadDiffs(rootPath: string, files: GitFileStat[]): Promise<void>;
}

let watchListProvider: (() => WatchedProject[]) | null = null;
let refreshTimer: ReturnType<typeof setTimeout> | null = null;
let firstPendingOutputAt: number | null = null;

const cancelRefresh = () => {
  if (refreshTimer) clearTimeout(refreshTimer);
  refreshTimer = null;
};

const CLOSED = {
  overlayProjectId: null,
  overlayRootPath: null,
  selectedFilePath: null,
  fileDiff: null,
  fileDiffLoading: false,
  diffCache: {},
  staleDiffs: false,
};

export const useGitDiffStore = create<GitDiffState>()((set, get) => {
  // One git run per folder: the tabs of one project (its worktree tabs count
  // as the project) and projects sharing a folder take the same answer.
  const refreshAll = () => {
    const byRoot = new Map<string, Set<string>>();
    for (const entry of watchListProvider?.() ?? []) {
      const ids = byRoot.get(entry.rootPath) ?? new Set<string>();
      byRoot.set(entry.rootPath, ids.add(entry.id));
    }
    for (const [rootPath, ids] of byRoot) void fetchStats([...ids], rootPath);
  };

  const fetchStats = async (projectIds: string[], rootPath: string) => {
    if (!isInShell()) return;
    let stat: GitDiffStat;
    try {
      stat = await invoke<GitDiffStat>("git_diff_stat", { rootPath });
    } catch (error) {
      logFailure("Failed to fetch git diff stat:", error);
      return;
    }
    const { stats, overlayProjectId, diffCache } = get();
    const before = overlayProjectId !== null && projectIds.includes(overlayProjectId) ? stats[overlayProjectId] : undefined;
    const changed =
      before !== undefined &&
      (before.files_changed !== stat.files_changed ||
        before.insertions !== stat.insertions ||
        before.deletions !== stat.deletions);
    const stale = changed && Object.keys(diffCache).length > 0;
    set((state) => ({
      stats: { ...state.stats, ...Object.fromEntries(projectIds.map((id) => [id, stat])) },
      ...(stale ? { staleDiffs: true } : {}),
    }));
  };

  return {
    stats: {},
    ...CLOSED,

    startWatching(provider) {
      watchListProvider = provider;
      cancelRefresh();
      firstPendingOutputAt = null;
      refreshAll();
    },

    stopWatching() {
      watchListProvider = null;
      cancelRefresh();
      firstPendingOutputAt = null;
    },

    onPtyOutput() {
      if (!watchListProvider || document.hidden) return;
      const now = Date.now();
      firstPendingOutputAt ??= now;
      if (now - firstPendingOutputAt >= STAT_REFRESH_MAX_WAIT_MS && refreshTimer) return;
      cancelRefresh();
      refreshTimer = setTimeout(() => {
        refreshTimer = null;
        firstPendingOutputAt = null;
        refreshAll();
      }, STAT_REFRESH_DELAY_MS);
    },

    fetchStat: (projectId, rootPath) => fetchStats([projectId], rootPath),

    openOverlay(projectId, rootPath) {
      set({ ...CLOSED, overlayProjectId: projectId, overlayRootPath: rootPath });
      void get().fetchStat(projectId, rootPath);
    },

    closeOverlay() {
      set(CLOSED);
    },

    async refreshDiffs() {
      const { overlayProjectId, overlayRootPath } = get();
      if (!overlayProjectId || !overlayRootPath) return;
      set({ staleDiffs: false, diffCache: {} });
      await get().fetchStat(overlayProjectId, overlayRootPath);
      const files = get().stats[overlayProjectId]?.files ?? [];
      if (files.length > 0) await get().preloadDiffs(overlayRootPath, files);
      const { selectedFilePath, diffCache } = get();
      if (selectedFilePath && diffCache[selectedFilePath]) {
        set({ fileDiff: diffCache[selectedFilePath], fileDiffLoading: false });
      }
    },

    async selectFile(path) {
      const { overlayRootPath, diffCache } = get();
      if (!overlayRootPath) return;
      const cached = diffCache[path];
      if (cached) {
        set({ selectedFilePath: path, fileDiff: cached, fileDiffLoading: false });
        return;
      }
      set({ selectedFilePath: path, fileDiff: null, fileDiffLoading: true });
      if (!isInShell()) return;
      try {
        const diff = await invoke<GitFileDiff>("git_diff_file", { rootPath: overlayRootPath, filePath: path });
        if (get().selectedFilePath === path) set({ fileDiff: diff, fileDiffLoading: false });
      } catch (error) {
        logFailure("Failed to fetch file diff:", error);
        if (get().selectedFilePath === path) set({ fileDiffLoading: false });
      }
    },

    async preloadDiffs(rootPath, files) {
      if (files.length === 0 || !isInShell()) return;
      let diffs: GitFileDiff[];
      try {
        diffs = await invoke<GitFileDiff[]>("git_diff_all_files", { rootPath, filePaths: files.map((f) => f.path) });
      } catch (error) {
        logFailure("Failed to preload diffs:", error);
        return;
      }
      if (get().overlayRootPath !== rootPath) return;
      const cache: Record<string, GitFileDiff> = {};
      for (const diff of diffs) cache[diff.path] = diff;
      set({ diffCache: cache });
      const { selectedFilePath, fileDiffLoading } = get();
      if (selectedFilePath && fileDiffLoading && cache[selectedFilePath]) {
        set({ fileDiff: cache[selectedFilePath], fileDiffLoading: false });
      }
    },
  };
});
