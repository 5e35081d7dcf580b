// Stores that the root component starts and stops but that live in their own
// modules (themes, worktree synchronisation, notes, change statistics,
// updates). Each registers its part here when it is created; a part that is
// not registered does nothing, and the release notes stay unchanged.

export interface Release {
  version: string;
  features: { title: string; description: string; image?: string }[];
}

export interface GitStatTarget {
  id: string;
  rootPath: string;
}

export interface AppServices {
  loadCustomThemes(): Promise<void>;
  loadCommunityThemes(): Promise<void>;
  /** Keeps worktree records in step with git; gives back the stop function. */
  initWorktreeSync(rootPathOf: (projectId: string) => string | undefined): () => void;
  loadNotesConfig(): Promise<void>;
  initNotesSync(): () => void;
  initForegroundProcessSync(): () => void;
  initAgentExecutionSync(): () => void;
  startGitStatWatching(targets: () => GitStatTarget[]): void;
  stopGitStatWatching(): void;
  fetchGitStat(projectId: string, rootPath: string): void;
  checkForUpdate(): Promise<void>;
  /** Releases newer than the version, newest first; rejects when unknown. */
  fetchChangelog(since: string): Promise<Release[]>;
}

const stop = () => {};

const defaults: AppServices = {
  loadCustomThemes: async () => {},
  loadCommunityThemes: async () => {},
  initWorktreeSync: () => stop,
  loadNotesConfig: async () => {},
  initNotesSync: () => stop,
  initForegroundProcessSync: () => stop,
  initAgentExecutionSync: () => stop,
  startGitStatWatching: () => {},
  stopGitStatWatching: () => {},
  fetchGitStat: () => {},
  checkForUpdate: async () => {},
  fetchChangelog: () => Promise.reject(new Error("no changelog service")),
};

const services: AppServices = { ...defaults };

export function registerAppServices(parts: Partial<AppServices>): void {
  Object.assign(services, parts);
}

export function appServices(): AppServices {
  return services;
}
