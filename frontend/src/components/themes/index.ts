import { defineArea } from "../../app/area";
import { useSettingsStore } from "../../stores/settingsStore";
import { applyThemeToDocument } from "../../themes/applyTheme";

/** Shows the page in the chosen theme and scale from the start, and in the loaded theme once the stores are loaded. */
export const themesArea = defineArea((host) => {
  const { theme, uiScale } = useSettingsStore.getState();
  applyThemeToDocument(theme);
  if (uiScale !== 1) document.documentElement.style.fontSize = `${16 * uiScale}px`;
  host.addStartupStep("afterStores", async () => {
    const loaded = useSettingsStore.getState().theme;
    // Again, now that the custom themes are known too.
    if (loaded) useSettingsStore.getState().setTheme(loaded);
  });
});
