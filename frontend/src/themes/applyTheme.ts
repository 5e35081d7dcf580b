import {
  DEFAULT_THEME_ID,
  builtInThemes,
  isBuiltInTheme,
  themeCssVariables,
  type TerminalColors,
  type ThemeData,
  type UiColors,
} from "./builtInThemes";
import { setWindowBackground } from "../lib/shell/window";

// Applying a theme to the page and to terminals. Built-in themes are chosen by
// the root element's data-theme attribute (the style sheets carry their
// colours); a custom theme sets "custom" and its colours inline. Custom themes
// are found through the lookup that the theme store registers.

export type CustomThemeLookup = (themeId: string) => ThemeData | undefined;

let customThemeLookup: CustomThemeLookup | null = null;

export function setCustomThemeLookup(lookup: CustomThemeLookup | null): void {
  customThemeLookup = lookup;
}

export function applyUiColors(colors: Partial<UiColors>): void {
  const style = document.documentElement.style;
  for (const [key, variable] of Object.entries(themeCssVariables)) {
    const value = colors[key as keyof UiColors];
    if (value) style.setProperty(variable, value);
  }
}

export function clearUiColors(): void {
  const style = document.documentElement.style;
  for (const variable of Object.values(themeCssVariables)) style.removeProperty(variable);
}

/** Shows the theme with that id on the page; an unknown id shows the default colours. */
export function applyThemeToDocument(themeId: string): void {
  const root = document.documentElement;
  if (isBuiltInTheme(themeId)) {
    root.setAttribute("data-theme", themeId);
    clearUiColors();
  } else {
    root.setAttribute("data-theme", "custom");
    // Colours of a previous custom theme must not outlive it.
    clearUiColors();
    const custom = customThemeLookup?.(themeId);
    if (custom) applyUiColors(custom.ui);
  }
  // Windows show it before the page's first paint, this start and the next.
  setWindowBackground(themeBackground(themeId));
}

/** The page's background under a theme: its main interface colour. */
export function themeBackground(themeId: string): string {
  const data = isBuiltInTheme(themeId) ? builtInThemes[themeId] : customThemeLookup?.(themeId);
  return data?.ui.bgPrimary ?? builtInThemes[DEFAULT_THEME_ID].ui.bgPrimary;
}

/** A copy of the theme's terminal colours, the default theme's when unknown. */
export function resolveTerminalTheme(themeId: string): TerminalColors {
  const builtIn = isBuiltInTheme(themeId) ? builtInThemes[themeId] : undefined;
  const data = builtIn ?? customThemeLookup?.(themeId) ?? builtInThemes[DEFAULT_THEME_ID];
  return { ...data.terminal };
}
