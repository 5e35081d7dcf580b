import { defineArea } from "../../app/area";
import { holdListener } from "../../lib/listeners";
import { SETTINGS_CHANGED, listenForOtherWindows } from "../../lib/notices";
import { watch } from "../../lib/storeWatch";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore } from "../../stores/themeStore";
import { applyThemeToDocument } from "../../themes/applyTheme";
import { isBuiltInTheme } from "../../themes/builtInThemes";

/**
 * Custom themes made or changed in another window reach this one with the
 * settings notice that makes them active: the list is read again when the
 * active theme is one this window does not know, or is a custom theme that
 * may have been edited, and the page shows it at once.
 */
function followOtherWindowsThemes(): () => void {
  const reloadFor = async (themeId: string) => {
    await useThemeStore.getState().loadCustomThemes();
    if (useSettingsStore.getState().theme === themeId) applyThemeToDocument(themeId);
  };
  const stopWatch = watch(
    useSettingsStore,
    (s) => s.theme,
    (themeId) => {
      if (!useThemeStore.getState().getThemeData(themeId)) void reloadFor(themeId);
    },
  );
  const stopListening = holdListener(
    listenForOtherWindows(SETTINGS_CHANGED, () => {
      const { theme } = useSettingsStore.getState();
      if (!isBuiltInTheme(theme) && useThemeStore.getState().getThemeData(theme)) void reloadFor(theme);
    }),
  );
  return () => {
    stopWatch();
    stopListening();
  };
}

/** Shows the page in the chosen theme and scale from the start, and in the loaded theme once the stores are loaded. */
export const themesArea = defineArea((host, stops) => {
  const { theme, uiScale } = useSettingsStore.getState();
  applyThemeToDocument(theme);
  if (uiScale !== 1) document.documentElement.style.fontSize = `${16 * uiScale}px`;
  host.addStartupStep("withStores", () => useThemeStore.getState().loadCustomThemes());
  host.addStartupStep("afterStores", async () => {
    // Again, now that the custom themes are known too. Only shown, not saved:
    // a page writing back the settings it just read would undo a change
    // another window saved meanwhile.
    const loaded = useSettingsStore.getState().theme;
    if (loaded) applyThemeToDocument(loaded);
    // Its own chunk; nothing on the first screen waits for it.
    void useThemeStore.getState().loadCommunityThemes();
  });
  stops.add(followOtherWindowsThemes());
});
