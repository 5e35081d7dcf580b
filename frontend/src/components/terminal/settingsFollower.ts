import type { ITerminalAddon, ITerminalOptions, ITheme, Terminal } from "@xterm/xterm";
import { withInstalledFonts } from "../../lib/installedFonts";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore } from "../../stores/themeStore";
import { resolveTerminalTheme } from "../../themes/applyTheme";

// A terminal draws with the font and the theme the settings name, also when
// they change while it lives (shown or cached). A new font size or family
// changes the cell size: the glyph atlas is redrawn and `onFontChanged` fits.

/** The font and colours the settings name now, as terminal options. */
export function currentLook(): Pick<ITerminalOptions, "fontSize" | "fontFamily" | "theme"> {
  const { terminalFontSize, terminalFontFamily, theme } = useSettingsStore.getState();
  return { fontSize: terminalFontSize, fontFamily: withInstalledFonts(terminalFontFamily), theme: terminalTheme(theme) };
}

/** The theme's terminal colours; xterm.js would draw the overview ruler's edge in white. */
function terminalTheme(themeId: string): ITheme {
  const colours = resolveTerminalTheme(themeId);
  return { ...colours, overviewRulerBorder: colours.background };
}

export class SettingsFollowerAddon implements ITerminalAddon {
  private unsubscribe: (() => void) | null = null;
  private unsubscribeThemes: (() => void) | null = null;

  constructor(private readonly onFontChanged: () => void) {}

  activate(terminal: Terminal): void {
    this.unsubscribe = useSettingsStore.subscribe((state, previous) => {
      const sizeChanged = state.terminalFontSize !== previous.terminalFontSize;
      const familyChanged = state.terminalFontFamily !== previous.terminalFontFamily;
      const themeChanged = state.theme !== previous.theme;
      if (sizeChanged) terminal.options.fontSize = state.terminalFontSize;
      if (familyChanged) terminal.options.fontFamily = withInstalledFonts(state.terminalFontFamily);
      if (themeChanged) terminal.options.theme = terminalTheme(state.theme);
      if (!sizeChanged && !familyChanged) return;
      try {
        terminal.clearTextureAtlas();
      } catch {
        // ignored
      }
      this.onFontChanged();
    });
    // A custom theme's colours can change, or arrive, under the same id.
    this.unsubscribeThemes = useThemeStore.subscribe((state, previous) => {
      if (state.customThemes !== previous.customThemes) {
        terminal.options.theme = terminalTheme(useSettingsStore.getState().theme);
      }
    });
  }

  dispose(): void {
    this.unsubscribe?.();
    this.unsubscribeThemes?.();
    this.unsubscribe = null;
    this.unsubscribeThemes = null;
  }
}
