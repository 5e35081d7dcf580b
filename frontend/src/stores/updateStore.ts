import { create } from "zustand";
import { ChangelogError, fetchChangelog, type ChangelogRelease } from "../lib/changelog";
import { isInShell } from "../lib/env";
import { relaunch } from "../lib/shell/process";
import { check, type Update } from "../lib/shell/updater";
import { useSettingsStore } from "./settingsStore";

// Keeps this window's view of the updater in step with the native one: the
// check, the offered update and its download; and the release notes shown
// over the window, with the settings' "What's New" request and its outcome.

export type UpdateStatus =
  | { state: "idle" }
  | { state: "checking" }
  | { state: "available"; version: string }
  | { state: "up-to-date" }
  | { state: "downloading"; progress: number; total: number }
  | { state: "ready" }
  | { state: "error"; message: string; origin: "check" | "download" };

export const CHECK_FAILED_MESSAGE = "Update server is currently not available. Please try again later.";
export const CHANGELOG_EMPTY_TEXT = "No changelog entries found.";
export const CHANGELOG_SERVER_ERROR_TEXT = "Something went wrong on our end. Please try again later.";
export const CHANGELOG_UNREACHABLE_TEXT = "Couldn't load changelog. Check your connection and try again.";

/** Release notes over the window; `seenVersion` is stored when they are dismissed. */
export interface WhatsNew {
  releases: ChangelogRelease[];
  seenVersion: string | null;
}

export interface UpdaterState {
  status: UpdateStatus;
  pendingUpdate: Update | null;
  checkForUpdate(): Promise<void>;
  downloadAndInstall(): Promise<void>;
  dismiss(): void;

  whatsNew: WhatsNew | null;
  /** The settings' "What's New" request is under way. */
  changelogLoading: boolean;
  /** The outcome of that request when it shows no release notes (empty or failed). */
  changelogMessage: string | null;
  showWhatsNew(releases: ChangelogRelease[], seenVersion: string | null): void;
  /** Hides the release notes, storing their version when they were shown for one. */
  closeWhatsNew(): void;
  /** "What's New": the newest release, or a text saying why there is none. */
  openWhatsNew(): Promise<void>;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export const useUpdaterStore = create<UpdaterState>()((set, get) => ({
  status: { state: "idle" },
  pendingUpdate: null,

  async checkForUpdate() {
    const { state } = get().status;
    if (!isInShell() || state === "checking" || state === "downloading") return;
    set({ status: { state: "checking" } });
    try {
      const update = await check();
      if (update) set({ pendingUpdate: update, status: { state: "available", version: update.version } });
      else set({ pendingUpdate: null, status: { state: "up-to-date" } });
    } catch (e) {
      console.error("Update check failed:", e);
      set({ pendingUpdate: null, status: { state: "error", message: CHECK_FAILED_MESSAGE, origin: "check" } });
    }
  },

  async downloadAndInstall() {
    const update = get().pendingUpdate;
    if (!update) return;
    set({ status: { state: "downloading", progress: 0, total: 0 } });
    try {
      await update.downloadAndInstall((event) => {
        const status = get().status;
        if (event.event === "Started") {
          if (event.data.contentLength) set({ status: { state: "downloading", progress: 0, total: event.data.contentLength } });
        } else if (event.event === "Progress") {
          if (status.state === "downloading")
            set({ status: { ...status, progress: status.progress + event.data.chunkLength } });
        } else {
          set({ status: { state: "ready" } });
        }
      });
      await relaunch();
    } catch (e) {
      set({ status: { state: "error", message: errorText(e), origin: "download" } });
    }
  },

  dismiss: () => set({ pendingUpdate: null, status: { state: "idle" } }),

  whatsNew: null,
  changelogLoading: false,
  changelogMessage: null,
  showWhatsNew: (releases, seenVersion) => set({ whatsNew: { releases, seenVersion } }),
  closeWhatsNew() {
    const seen = get().whatsNew?.seenVersion;
    set({ whatsNew: null });
    if (seen) useSettingsStore.getState().setLastSeenVersion(seen);
  },
  async openWhatsNew() {
    if (get().changelogLoading) return;
    set({ changelogLoading: true, changelogMessage: null });
    try {
      const releases = await fetchChangelog();
      if (releases.length > 0) set({ whatsNew: { releases: [releases[0]], seenVersion: null } });
      else set({ changelogMessage: CHANGELOG_EMPTY_TEXT });
    } catch (e) {
      const serverFault = e instanceof ChangelogError && e.status >= 500;
      set({ changelogMessage: serverFault ? CHANGELOG_SERVER_ERROR_TEXT : CHANGELOG_UNREACHABLE_TEXT });
    } finally {
      set({ changelogLoading: false });
    }
  },
}));

/** The line beside the settings' update controls, and its colour. */
export function updateStatusLine(status: UpdateStatus): { text: string; tone: "success" | "accent" | "error" } | null {
  switch (status.state) {
    case "up-to-date":
      return { text: "You're on the latest version.", tone: "success" };
    case "available":
      return { text: `v${status.version} is available!`, tone: "accent" };
    case "error":
      return { text: status.message, tone: "error" };
    default:
      return null;
  }
}
