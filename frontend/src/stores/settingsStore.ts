import { create } from "zustand";
import { logFailure, runCommand, tryCommand } from "../lib/commands";
import { isInShell } from "../lib/env";
import { SETTINGS_CHANGED, listenForOtherWindows, sendChangeNotice } from "../lib/notices";
import { invoke } from "../lib/shell/core";
import type { UnlistenFn } from "../lib/shell/event";
import { applyThemeToDocument } from "../themes/applyTheme";
import {
  copyDefaultKeybindings,
  copyDefaultModifierGroups,
  migrateKeybindings,
  type Keybinding,
  type KeybindingMap,
  type ModifierGroup,
  type ModifierGroupMap,
} from "./keybindings";

// The user's preferences in this window. Every change is applied at once,
// written to the native store as the whole document and announced, so that
// no other window keeps a stale copy that it would later write back.

export type ProjectViewMode = "compact" | "expanded";
export type ExpandedDetailMode = "panes" | "worktrees";
export type ShiftEnterMode = "newline" | "escape-sequence" | "disabled";
export type GitIndicatorMode = "none" | "dot" | "dot-count" | "lines" | "all";
export type AutoUpdateMode = "startup" | "off";

export interface EditorInfo {
  id: string;
  name: string;
  binary: string;
}

export interface ShellInfo {
  id: string;
  name: string;
  path: string;
}

/** The persisted settings, in the order they are sent. */
export interface SettingsData {
  projectViewMode: ProjectViewMode;
  expandedDetailMode: ExpandedDetailMode;
  preferredEditor: string | null;
  terminalFontSize: number;
  terminalFontFamily: string;
  theme: string;
  secondaryTheme: string | null;
  shellPath: string | null;
  sidebarWidth: number;
  sidebarSectionOrder: string[];
  sidebarSectionSizes: unknown;
  keybindings: KeybindingMap;
  modifierGroups: ModifierGroupMap;
  defaultProjectRoot: string | null;
  termsAcceptedAt: string | null;
  crossWindowTabNumbering: boolean;
  inactivePaneOpacity: number;
  clickThroughFocus: boolean;
  shiftEnterMode: ShiftEnterMode;
  agentIdleTimeoutSeconds: number;
  gitIndicatorMode: GitIndicatorMode;
  autoUpdateMode: AutoUpdateMode;
  lastSeenVersion: string | null;
  minimalMode: boolean;
  minimalHideSidebar: boolean;
  minimalHideTabBar: boolean;
  minimalHidePaneHeaders: boolean;
  presentationMode: boolean;
  presentationHideSidebar: boolean;
  presentationHideTabBar: boolean;
  presentationHidePaneHeaders: boolean;
  presentationHideGitIndicator: boolean;
  labsWorktrees: boolean;
  uiScale: number;
}

export const DEFAULT_TERMINAL_FONT_FAMILY = '"SF Mono", "Monaco", "Inconsolata", "Fira Code", monospace';

export function defaultSettings(): SettingsData {
  return {
    projectViewMode: "expanded",
    expandedDetailMode: "worktrees",
    preferredEditor: null,
    terminalFontSize: 13,
    terminalFontFamily: DEFAULT_TERMINAL_FONT_FAMILY,
    theme: "catppuccin-mocha",
    secondaryTheme: "3024-day",
    shellPath: null,
    sidebarWidth: 354,
    sidebarSectionOrder: [],
    sidebarSectionSizes: null,
    keybindings: copyDefaultKeybindings(),
    modifierGroups: copyDefaultModifierGroups(),
    defaultProjectRoot: null,
    termsAcceptedAt: null,
    crossWindowTabNumbering: true,
    inactivePaneOpacity: 50,
    clickThroughFocus: true,
    shiftEnterMode: "newline",
    agentIdleTimeoutSeconds: 2,
    gitIndicatorMode: "all",
    autoUpdateMode: "startup",
    lastSeenVersion: null,
    minimalMode: false,
    minimalHideSidebar: false,
    minimalHideTabBar: false,
    minimalHidePaneHeaders: true,
    presentationMode: false,
    presentationHideSidebar: true,
    presentationHideTabBar: true,
    presentationHidePaneHeaders: true,
    presentationHideGitIndicator: true,
    labsWorktrees: false,
    uiScale: 1,
  };
}

const SETTINGS_KEYS = Object.keys(defaultSettings()) as (keyof SettingsData)[];

// How a loaded document's keys are taken over.
const TAKEN_WHEN_SET: (keyof SettingsData)[] = [
  "projectViewMode",
  "expandedDetailMode",
  "terminalFontSize",
  "terminalFontFamily",
  "theme",
  "sidebarWidth",
  "shiftEnterMode",
  "gitIndicatorMode",
];
const TAKEN_WHEN_PRESENT: (keyof SettingsData)[] = [
  "preferredEditor",
  "secondaryTheme",
  "shellPath",
  "sidebarSectionSizes",
  "defaultProjectRoot",
  "termsAcceptedAt",
  "crossWindowTabNumbering",
  "inactivePaneOpacity",
  "clickThroughFocus",
  "agentIdleTimeoutSeconds",
  "autoUpdateMode",
  "lastSeenVersion",
  "minimalMode",
  "minimalHideSidebar",
  "minimalHideTabBar",
  "minimalHidePaneHeaders",
  "presentationMode",
  "presentationHideSidebar",
  "presentationHideTabBar",
  "presentationHidePaneHeaders",
  "presentationHideGitIndicator",
  "labsWorktrees",
  "uiScale",
];

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** The page's root font size follows the UI scale. */
function applyUiScale(scale: number): void {
  document.documentElement.style.fontSize = `${Math.round(16 * scale * 1000) / 1000}px`;
}

type SetterName<K extends string> = `set${Capitalize<K>}`;
type PlainSetters = {
  [K in
    | "sidebarSectionOrder"
    | "sidebarSectionSizes"
    | "defaultProjectRoot"
    | "crossWindowTabNumbering"
    | "clickThroughFocus"
    | "shiftEnterMode"
    | "gitIndicatorMode"
    | "autoUpdateMode"
    | "lastSeenVersion"
    | "labsWorktrees"
    | "projectViewMode"
    | "preferredEditor"
    | "terminalFontFamily"
    | "secondaryTheme"
    | "shellPath"
    | "minimalMode"
    | "minimalHideSidebar"
    | "minimalHideTabBar"
    | "minimalHidePaneHeaders"
    | "presentationMode"
    | "presentationHideSidebar"
    | "presentationHideTabBar"
    | "presentationHidePaneHeaders"
    | "presentationHideGitIndicator" as SetterName<K>]: (value: SettingsData[K]) => void;
};

export interface SettingsState extends SettingsData, PlainSetters {
  availableEditors: EditorInfo[];
  editorsDetected: boolean;
  availableShells: ShellInfo[];
  shellsDetected: boolean;

  loadSettings(): Promise<void>;
  setExpandedDetailMode(mode: ExpandedDetailMode): void;
  setTerminalFontSize(size: number): void;
  setSidebarWidth(width: number): void;
  setUiScale(scale: number): void;
  increaseUiScale(): void;
  decreaseUiScale(): void;
  resetUiScale(): void;
  setTheme(themeId: string): void;
  toggleTheme(): void;
  setKeybinding(actionId: string, binding: Keybinding | null): void;
  resetKeybindings(): void;
  setModifierGroup(actionId: string, group: ModifierGroup | null): void;
  resetModifierGroups(): void;
  setInactivePaneOpacity(value: number): void;
  setAgentIdleTimeoutSeconds(value: number): void;
  toggleMinimalMode(): void;
  togglePresentationMode(): void;
  acceptTerms(): void;
  detectEditors(): Promise<void>;
  detectShells(): Promise<void>;
  openInEditor(path: string): Promise<void>;
}

/** Whether detection found an editor to open paths in (entries offering one show only then). */
export function hasEditors(state: Pick<SettingsState, "editorsDetected" | "availableEditors">): boolean {
  return state.editorsDetected && state.availableEditors.length > 0;
}

export const useSettingsStore = create<SettingsState>()((set, get) => {
  /** The whole document, in order, from the current values. */
  const documentOf = (state: SettingsState): SettingsData =>
    Object.fromEntries(SETTINGS_KEYS.map((key) => [key, state[key]])) as unknown as SettingsData;

  /** Writes the document, then announces it once the write is answered. */
  const persist = async (): Promise<void> => {
    if (!isInShell()) return;
    await runCommand("Failed to persist settings:", "save_settings", { settings: documentOf(get()) });
    await sendChangeNotice(SETTINGS_CHANGED);
  };

  const change = (values: Partial<SettingsData>): void => {
    set(values);
    void persist();
  };

  const plain = <K extends keyof SettingsData>(key: K) => (value: SettingsData[K]) =>
    change({ [key]: value } as Partial<SettingsData>);

  return {
    ...defaultSettings(),
    availableEditors: [],
    editorsDetected: false,
    availableShells: [],
    shellsDetected: false,

    async loadSettings() {
      const answer = await tryCommand<Record<string, unknown>>("Failed to load settings:", "get_settings");
      if (!answer.ok || !answer.value || typeof answer.value !== "object") return;
      const loaded = answer.value;
      const next: Record<string, unknown> = {};
      for (const key of TAKEN_WHEN_SET) {
        if (loaded[key]) next[key] = loaded[key];
      }
      for (const key of TAKEN_WHEN_PRESENT) {
        if (key in loaded && loaded[key] !== undefined) next[key] = loaded[key];
      }
      if (Array.isArray(loaded.sidebarSectionOrder)) next.sidebarSectionOrder = loaded.sidebarSectionOrder;
      next.keybindings = migrateKeybindings(loaded.keybindings);
      const storedGroups = loaded.modifierGroups;
      next.modifierGroups = {
        ...copyDefaultModifierGroups(),
        ...(storedGroups && typeof storedGroups === "object" ? (storedGroups as ModifierGroupMap) : {}),
      };
      set(next as Partial<SettingsData>);
      applyThemeToDocument(get().theme);
      applyUiScale(get().uiScale);
    },

    setProjectViewMode: plain("projectViewMode"),
    setExpandedDetailMode: (mode) => change({ expandedDetailMode: mode, projectViewMode: "expanded" }),
    setPreferredEditor: plain("preferredEditor"),
    // The native document keeps these as unsigned integers.
    setTerminalFontSize: (size) => change({ terminalFontSize: clamp(Math.round(size), 8, 24) }),
    setSidebarWidth: (width) => change({ sidebarWidth: Math.max(0, Math.round(width)) }),
    setTerminalFontFamily: plain("terminalFontFamily"),
    setShellPath: plain("shellPath"),

    setUiScale(scale) {
      const value = Math.round(clamp(scale, 0.7, 1.5) * 100) / 100;
      applyUiScale(value);
      change({ uiScale: value });
    },
    increaseUiScale: () => get().setUiScale(get().uiScale + 0.05),
    decreaseUiScale: () => get().setUiScale(get().uiScale - 0.05),
    resetUiScale: () => get().setUiScale(1),

    setTheme(themeId) {
      const secondaryTheme = get().secondaryTheme === themeId ? null : get().secondaryTheme;
      set({ theme: themeId, secondaryTheme });
      applyThemeToDocument(themeId);
      void persist();
    },
    setSecondaryTheme: plain("secondaryTheme"),
    toggleTheme() {
      const { theme, secondaryTheme } = get();
      if (!secondaryTheme) return;
      set({ theme: secondaryTheme, secondaryTheme: theme });
      applyThemeToDocument(secondaryTheme);
      void persist();
    },

    setKeybinding: (actionId, binding) =>
      change({ keybindings: { ...get().keybindings, [actionId]: binding ? { ...binding } : null } }),
    resetKeybindings: () => change({ keybindings: copyDefaultKeybindings() }),
    setModifierGroup: (actionId, group) =>
      change({ modifierGroups: { ...get().modifierGroups, [actionId]: group ? { ...group } : null } }),
    resetModifierGroups: () => change({ modifierGroups: copyDefaultModifierGroups() }),

    setSidebarSectionOrder: plain("sidebarSectionOrder"),
    setSidebarSectionSizes: plain("sidebarSectionSizes"),
    setDefaultProjectRoot: plain("defaultProjectRoot"),
    setCrossWindowTabNumbering: plain("crossWindowTabNumbering"),
    setClickThroughFocus: plain("clickThroughFocus"),
    setShiftEnterMode: plain("shiftEnterMode"),
    setGitIndicatorMode: plain("gitIndicatorMode"),
    setAutoUpdateMode: plain("autoUpdateMode"),
    setLastSeenVersion: plain("lastSeenVersion"),
    setLabsWorktrees: plain("labsWorktrees"),

    setInactivePaneOpacity: (value) => change({ inactivePaneOpacity: clamp(Math.round(value), 0, 100) }),
    // Nearest half second, ties upwards.
    setAgentIdleTimeoutSeconds: (value) =>
      change({ agentIdleTimeoutSeconds: clamp(Math.round(value * 2) / 2, 0.5, 5) }),

    setMinimalMode: plain("minimalMode"),
    setMinimalHideSidebar: plain("minimalHideSidebar"),
    setMinimalHideTabBar: plain("minimalHideTabBar"),
    setMinimalHidePaneHeaders: plain("minimalHidePaneHeaders"),
    toggleMinimalMode: () => change({ minimalMode: !get().minimalMode }),
    setPresentationMode: plain("presentationMode"),
    setPresentationHideSidebar: plain("presentationHideSidebar"),
    setPresentationHideTabBar: plain("presentationHideTabBar"),
    setPresentationHidePaneHeaders: plain("presentationHidePaneHeaders"),
    setPresentationHideGitIndicator: plain("presentationHideGitIndicator"),
    togglePresentationMode: () => change({ presentationMode: !get().presentationMode }),

    acceptTerms: () => change({ termsAcceptedAt: new Date().toISOString() }),

    async detectEditors() {
      if (!isInShell()) return;
      try {
        const editors = (await invoke<EditorInfo[]>("detect_editors")) ?? [];
        const { preferredEditor } = get();
        const known = editors.some((e) => e.id === preferredEditor);
        set({
          availableEditors: editors,
          editorsDetected: true,
          // Kept in memory; written with the next save.
          preferredEditor: known ? preferredEditor : (editors[0]?.id ?? null),
        });
      } catch (error) {
        logFailure("Failed to detect editors:", error);
        set({ editorsDetected: true });
      }
    },

    async detectShells() {
      if (!isInShell()) return;
      try {
        const shells = (await invoke<ShellInfo[]>("detect_shells")) ?? [];
        set({ availableShells: shells, shellsDetected: true });
      } catch (error) {
        logFailure("Failed to detect shells:", error);
        set({ shellsDetected: true });
      }
    },

    async openInEditor(path) {
      const { preferredEditor, availableEditors } = get();
      const editor = availableEditors.find((e) => e.id === preferredEditor);
      if (!preferredEditor || !editor || !isInShell()) return;
      const open = (confirmed: boolean) =>
        invoke("open_in_editor", { editorBinary: editor.binary, path, confirmed });
      try {
        await open(false);
      } catch (error) {
        if (String(error) !== "CONFIRM_UNKNOWN_EDITOR") {
          logFailure("Failed to open in editor:", error);
          return;
        }
        try {
          const { ask } = await import("../lib/shell/dialog");
          const yes = await ask(`"${editor.binary}" is not a recognized editor. Open it anyway?`, {
            title: "Unknown Editor",
            kind: "warning",
          });
          if (yes) await open(true);
        } catch (retryError) {
          logFailure("Failed to open in editor:", retryError);
        }
      }
    },
  };
});

/** Reloads the settings when another window announces a change. */
export function listenForSettingsChanges(): Promise<UnlistenFn> {
  return listenForOtherWindows(SETTINGS_CHANGED, () => void useSettingsStore.getState().loadSettings());
}
