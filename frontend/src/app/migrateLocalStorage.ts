import { invoke } from "../lib/shell/core";
import { isInShell } from "../lib/env";
import { DEFAULT_TERMINAL_FONT_FAMILY } from "../stores/settingsStore";

// Earlier versions kept settings, tabs and projects in the page's local
// storage. Each key is copied into the native store once and then removed; a
// failed copy keeps its key for the next start.

export const LEGACY_SETTINGS_KEY = "quillpane-settings";
export const LEGACY_WORKSPACES_KEY = "quillpane-workspaces";
export const LEGACY_PROJECTS_KEY = "quillpane-projects";

type Stored = Record<string, unknown>;

/** The stored record, or the `state` member of a stored envelope. */
function readLegacy(key: string): Stored | null {
  const text = localStorage.getItem(key);
  if (text === null) return null;
  const parsed = JSON.parse(text) as unknown;
  const record = parsed && typeof parsed === "object" && "state" in parsed ? (parsed as Stored).state : parsed;
  return record && typeof record === "object" ? (record as Stored) : {};
}

const orDefault = <T>(value: unknown, fallback: T): T => (value === undefined || value === null ? fallback : (value as T));

async function migrateSettings(): Promise<void> {
  try {
    const stored = readLegacy(LEGACY_SETTINGS_KEY);
    if (!stored) return;
    await invoke("save_settings", {
      settings: {
        projectViewMode: orDefault(stored.projectViewMode, "expanded"),
        preferredEditor: orDefault(stored.preferredEditor, null),
        terminalFontSize: orDefault(stored.terminalFontSize, 13),
        terminalFontFamily: orDefault(stored.terminalFontFamily, DEFAULT_TERMINAL_FONT_FAMILY),
        theme: orDefault(stored.theme, "catppuccin-mocha"),
        shellPath: orDefault(stored.shellPath, null),
        keybindings: orDefault(stored.keybindings, {}),
        defaultProjectRoot: orDefault(stored.defaultProjectRoot, null),
      },
    });
    localStorage.removeItem(LEGACY_SETTINGS_KEY);
    console.log("[migration] Settings copied from local storage into the native store");
  } catch (error) {
    console.error("[migration] Failed to migrate settings:", error);
  }
}

async function migrateWorkspaces(): Promise<void> {
  try {
    const stored = readLegacy(LEGACY_WORKSPACES_KEY);
    if (!stored) return;
    const tabs = Array.isArray(stored.workspaces) ? (stored.workspaces as Stored[]) : [];
    await invoke("save_workspaces", {
      data: {
        workspaces: tabs.map((tab) => ({ id: tab.id, projectId: tab.projectId, isActive: orDefault(tab.isActive, true) })),
        activeWorkspaceId: orDefault(stored.activeWorkspaceId, null),
      },
    });
    localStorage.removeItem(LEGACY_WORKSPACES_KEY);
    console.log("[migration] Open tabs copied from local storage into the native store");
  } catch (error) {
    console.error("[migration] Failed to migrate workspaces:", error);
  }
}

function dropLegacyProjects(): void {
  if (localStorage.getItem(LEGACY_PROJECTS_KEY) === null) return;
  localStorage.removeItem(LEGACY_PROJECTS_KEY);
  console.log("[migration] Projects are kept by the native store; removed their local-storage copy");
}

export async function migrateLocalStorage(): Promise<void> {
  if (!isInShell()) return;
  await Promise.all([migrateSettings(), migrateWorkspaces()]);
  dropLegacyProjects();
}
