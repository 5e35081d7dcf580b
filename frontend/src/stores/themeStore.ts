import { create } from "zustand";
import { builtInThemes, type TerminalColors, type ThemeData } from "../themes/builtInThemes";

// The custom themes the user made or installed, and the community collection.
// Loading, saving and the collection come with the theme editor; until then the
// list stays empty and lookups answer the built-in themes only.

export interface CustomTheme {
  id: string;
  name: string;
  source: "custom" | "community";
  basedOn: string;
  createdAt: string;
  updatedAt: string;
  data: ThemeData;
}

export interface CommunityScheme {
  name: string;
  terminal: TerminalColors;
}

export interface ThemeState {
  customThemes: CustomTheme[];
  communityThemes: CommunityScheme[];
  getThemeData(themeId: string): ThemeData | undefined;
}

export const useThemeStore = create<ThemeState>()((_set, get) => ({
  customThemes: [],
  communityThemes: [],
  getThemeData: (themeId) =>
    (builtInThemes as Record<string, ThemeData>)[themeId] ?? get().customThemes.find((t) => t.id === themeId)?.data,
}));
