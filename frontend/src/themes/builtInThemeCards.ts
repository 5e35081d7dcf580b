import { builtInThemes } from "./builtInThemes";

// The built-in themes the settings view offers as cards, in order.
// "solarized-dark" stays selectable by id but has no card.

export interface ThemeCard {
  id: string;
  name: string;
  description: string;
  /** bgPrimary, bgSecondary, accent, success, warning, error, textPrimary. */
  colors: string[];
}

const CARDS: [id: string, name: string, description: string][] = [
  ["catppuccin-mocha", "Catppuccin Mocha", "Dark, warm tones"],
  ["catppuccin-macchiato", "Catppuccin Macchiato", "Dark, medium contrast"],
  ["catppuccin-frappe", "Catppuccin Frappé", "Dark, muted tones"],
  ["catppuccin-latte", "Catppuccin Latte", "Light theme"],
  ["github-dark", "GitHub Dark", "GitHub's dark palette"],
  ["dracula", "Dracula", "Purple-accented dark theme"],
  ["nord", "Nord", "Arctic, bluish tones"],
  ["one-dark", "One Dark", "Atom's signature dark theme"],
  ["solarized-light", "Solarized Light", "Precision light palette"],
  ["tokyo-night", "Tokyo Night", "Clean dark blue theme"],
  ["github-light", "GitHub Light", "Clean, professional light theme"],
  ["rose-pine-dawn", "Rosé Pine Dawn", "Warm, elegant light theme"],
  ["tokyo-night-light", "Tokyo Night Light", "Modern, clean light theme"],
  ["one-light", "One Light", "Atom's crisp light theme"],
  ["3024-day", "3024 Day", "Warm, minimal light theme"],
];

export function previewColors(ui: { bgPrimary: string; bgSecondary: string; accent: string; success: string; warning: string; error: string; textPrimary: string }): string[] {
  return [ui.bgPrimary, ui.bgSecondary, ui.accent, ui.success, ui.warning, ui.error, ui.textPrimary];
}

export const builtInThemeCards: readonly ThemeCard[] = CARDS.map(([id, name, description]) => ({
  id,
  name,
  description,
  colors: previewColors(builtInThemes[id].ui),
}));
