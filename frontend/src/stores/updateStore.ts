import { create } from "zustand";

// What the updater keeps: the release notes of a version the user sees for
// the first time, and the two questions it asks the update service. That
// service is not configured in this build: the check finds nothing and the
// notes are not known.

export interface Release {
  version: string;
  features: { title: string; description: string; image?: string }[];
}

export interface UpdateState {
  /** Shown by the release-notes overlay while `releasesShown`. */
  releases: Release[];
  releasesShown: boolean;
  showReleases(releases: Release[]): void;

  checkForUpdate(): Promise<void>;
  /** Releases newer than the version, newest first; rejects when unknown. */
  fetchChangelog(since: string): Promise<Release[]>;
}

export const useUpdateStore = create<UpdateState>()((set) => ({
  releases: [],
  releasesShown: false,
  showReleases: (releases) => set({ releases, releasesShown: true }),

  checkForUpdate: async () => {},
  fetchChangelog: () => Promise.reject(new Error("no changelog service")),
}));
