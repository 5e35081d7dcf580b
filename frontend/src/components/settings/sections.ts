import { DEFAULT_TERMINAL_FONT_FAMILY, type GitIndicatorMode, type ShiftEnterMode } from "../../stores/settingsStore";

// The settings view's fixed tables: its sections in page order, and the
// choices its cards and radio lists offer.

export interface SettingsSection {
  id: string;
  nav: string;
  heading: string;
}

export const settingsSections: readonly SettingsSection[] = [
  { id: "settings-about", nav: "About", heading: "About" },
  { id: "settings-editor", nav: "Editor", heading: "Default Editor" },
  { id: "settings-ui-scale", nav: "UI Scale", heading: "UI Scale" },
  { id: "settings-font-size", nav: "Font Size", heading: "Terminal Font Size" },
  { id: "settings-font", nav: "Font", heading: "Terminal Font" },
  { id: "settings-theme", nav: "Theme", heading: "Theme" },
  { id: "settings-shell", nav: "Shell", heading: "Shell" },
  { id: "settings-shift-enter", nav: "Shift+Enter", heading: "Shift+Enter Behavior" },
  { id: "settings-project-root", nav: "Project Root", heading: "Default Project Root" },
  { id: "settings-navigation", nav: "Navigation", heading: "Cross-Window Navigation" },
  { id: "settings-panes", nav: "Panes", heading: "Panes" },
  { id: "settings-git-indicator", nav: "Git Indicator", heading: "Git Indicator" },
  { id: "settings-shortcuts", nav: "Shortcuts", heading: "Keyboard Shortcuts" },
  { id: "settings-labs", nav: "Labs", heading: "Labs" },
];

export const sectionIds = settingsSections.map((s) => s.id);

export const terminalFontChoices: readonly { label: string; value: string }[] = [
  { label: "System Default", value: DEFAULT_TERMINAL_FONT_FAMILY },
  { label: "JetBrains Mono", value: '"JetBrains Mono", monospace' },
  { label: "Fira Code", value: '"Fira Code", monospace' },
  { label: "Cascadia Code", value: '"Cascadia Code", monospace' },
  { label: "Source Code Pro", value: '"Source Code Pro", monospace' },
  { label: "IBM Plex Mono", value: '"IBM Plex Mono", monospace' },
  { label: "Menlo", value: '"Menlo", monospace' },
];

export const shiftEnterChoices: readonly { mode: ShiftEnterMode; name: string; description: string }[] = [
  { mode: "newline", name: "Insert newline", description: "Sends Ctrl+V + newline. Works out of the box in zsh and bash." },
  {
    mode: "escape-sequence",
    name: "Escape sequence",
    description: "Sends CSI u sequence (\\e[13;2u). Standard for modern terminals like Kitty and Ghostty.",
  },
  { mode: "disabled", name: "Disabled", description: "Shift+Enter behaves like Enter." },
];

export const gitIndicatorChoices: readonly { mode: GitIndicatorMode; label: string; description: string }[] = [
  { mode: "none", label: "Hidden", description: "No indicator" },
  { mode: "dot", label: "Dot", description: "Colored dot only" },
  { mode: "dot-count", label: "Dot + Count", description: "Dot and file count" },
  { mode: "lines", label: "Lines", description: "+X / -Y insertions & deletions" },
  { mode: "all", label: "All", description: "+X / -Y / N files" },
];

/** The agent timeout as shown: whole seconds without decimals, halves with one. */
export function formatSeconds(value: number): string {
  return `${Number.isInteger(value) ? value : value.toFixed(1)}s`;
}
