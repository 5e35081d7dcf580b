import { create } from "zustand";
import { v4 as uuid } from "uuid";
import { logFailure, runCommand, tryCommand } from "../lib/commands";
import { isInShell } from "../lib/env";
import { setCustomThemeLookup } from "../themes/applyTheme";
import { builtInThemes, type ThemeData } from "../themes/builtInThemes";
import { deriveUiColors } from "../themes/colors";
import { schemeToTheme, type CommunityScheme } from "../themes/communitySchemes";
import { useSettingsStore } from "./settingsStore";

// The user's custom themes, kept in step with the native list (each change
// writes the whole list), and the community collection: bundled with the
// application, refreshable from the code host, installable as custom themes.
// Other windows learn of a new or changed custom theme through the settings
// notice that makes it active (see the themes area).

export type { CommunityScheme } from "../themes/communitySchemes";

export interface CustomTheme {
  id: string;
  name: string;
  source: "custom" | "community";
  /** A built-in id for "custom"; the scheme's name for "community". */
  basedOn: string;
  createdAt: string;
  updatedAt: string;
  data: ThemeData;
}

/** Where the refresh lists the collection's scheme files. */
export const COMMUNITY_LISTING_URL =
  "https://api.github.com/repos/mbadolato/iTerm2-Color-Schemes/contents/windowsterminal";
const DOWNLOAD_BATCH = 20;
const BATCH_PAUSE_MS = 100;

export interface ThemeState {
  customThemes: CustomTheme[];
  communityThemes: CommunityScheme[];
  getThemeData(themeId: string): ThemeData | undefined;
  loadCustomThemes(): Promise<void>;
  saveCustomTheme(theme: CustomTheme): Promise<void>;
  deleteCustomTheme(themeId: string): Promise<void>;
  loadCommunityThemes(): Promise<void>;
  refreshCommunityThemes(): Promise<void>;
  /** Saves the scheme as a custom theme and makes it the active theme. */
  installCommunityScheme(scheme: CommunityScheme): Promise<CustomTheme>;
}

/** A scheme counts as installed once a community theme is based on its name. */
export function isSchemeInstalled(customThemes: readonly CustomTheme[], schemeName: string): boolean {
  return customThemes.some((t) => t.source === "community" && t.basedOn === schemeName);
}

function persistCustomThemes(themes: CustomTheme[]): Promise<void> {
  return runCommand("Failed to persist custom themes:", "save_custom_themes", { themes });
}

interface ListingEntry {
  name: string;
  download_url: string;
}

async function downloadScheme(entry: ListingEntry): Promise<unknown> {
  const answer = await fetch(entry.download_url);
  if (!answer.ok) throw new Error(`Failed: ${entry.name}`);
  return answer.json();
}

/** Every scheme file of the collection's folder, converted; failed downloads are left out. */
async function downloadCollection(): Promise<CommunityScheme[]> {
  const listing = await fetch(COMMUNITY_LISTING_URL, { headers: { Accept: "application/vnd.github.v3+json" } });
  if (!listing.ok) throw new Error(`GitHub API: ${listing.status}`);
  const entries = ((await listing.json()) as ListingEntry[]).filter((e) => e.name.endsWith(".json"));
  const files: unknown[] = [];
  for (let start = 0; start < entries.length; start += DOWNLOAD_BATCH) {
    if (start > 0) await new Promise((resolve) => setTimeout(resolve, BATCH_PAUSE_MS));
    const batch = await Promise.allSettled(entries.slice(start, start + DOWNLOAD_BATCH).map(downloadScheme));
    for (const result of batch) if (result.status === "fulfilled") files.push(result.value);
  }
  return files
    .map(schemeToTheme)
    .filter((s): s is CommunityScheme => s !== null)
    .sort((a, b) => a.name.localeCompare(b.name));
}

export const useThemeStore = create<ThemeState>()((set, get) => {
  const replaceList = async (customThemes: CustomTheme[]) => {
    set({ customThemes });
    await persistCustomThemes(customThemes);
  };

  return {
    customThemes: [],
    communityThemes: [],

    getThemeData: (themeId) =>
      (builtInThemes as Record<string, ThemeData>)[themeId] ?? get().customThemes.find((t) => t.id === themeId)?.data,

    async loadCustomThemes() {
      const answer = await tryCommand<unknown>("Failed to load custom themes:", "get_custom_themes");
      if (answer.ok) set({ customThemes: Array.isArray(answer.value) ? (answer.value as CustomTheme[]) : [] });
    },

    saveCustomTheme(theme) {
      const list = get().customThemes;
      const at = list.findIndex((t) => t.id === theme.id);
      return replaceList(at < 0 ? [...list, theme] : list.map((t, i) => (i === at ? theme : t)));
    },

    deleteCustomTheme: (themeId) => replaceList(get().customThemes.filter((t) => t.id !== themeId)),

    async loadCommunityThemes() {
      try {
        const bundled = (await import("virtual:community-schemes")).default;
        set({ communityThemes: Array.isArray(bundled) ? bundled : [] });
      } catch (error) {
        logFailure("Failed to load community themes:", error);
        set({ communityThemes: [] });
      }
    },

    async refreshCommunityThemes() {
      if (!isInShell()) return;
      try {
        set({ communityThemes: await downloadCollection() });
      } catch (error) {
        logFailure("Failed to refresh community themes:", error);
      }
    },

    async installCommunityScheme(scheme) {
      const now = new Date().toISOString();
      const theme: CustomTheme = {
        id: uuid(),
        name: scheme.name,
        source: "community",
        basedOn: scheme.name,
        createdAt: now,
        updatedAt: now,
        data: { ui: deriveUiColors(scheme.terminal), terminal: { ...scheme.terminal } },
      };
      // Stored before the settings notice goes out, so other windows find it.
      await get().saveCustomTheme(theme);
      useSettingsStore.getState().setTheme(theme.id);
      return theme;
    },
  };
});

setCustomThemeLookup((themeId) => useThemeStore.getState().getThemeData(themeId));
