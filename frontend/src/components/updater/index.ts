import { defineArea } from "../../app/area";
import { watch } from "../../lib/storeWatch";
import { useSettingsStore } from "../../stores/settingsStore";
import { startupEnded, useStartupStore } from "../../stores/startupStore";
import { useUpdaterStore } from "../../stores/updateStore";
import { showNotesOfNewVersion } from "./releaseNotes";

const UPDATE_CHECK_DELAY_MS = 3000;

/**
 * In the main window: the update check, a while after start-up and once (a
 * later change of the mode starts no second check); the release notes of a
 * version seen for the first time.
 */
export const updaterArea = defineArea((host, stops) => {
  if (host.window.dedicated) return;

  let checked = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const scheduleCheck = () => {
    if (timer) clearTimeout(timer);
    timer = null;
    if (!startupEnded() || checked || useSettingsStore.getState().autoUpdateMode === "off") return;
    timer = setTimeout(() => {
      checked = true;
      void useUpdaterStore.getState().checkForUpdate().catch(() => {});
    }, UPDATE_CHECK_DELAY_MS);
  };
  stops.add(
    watch(useStartupStore, (s) => s.phase, scheduleCheck),
    watch(useSettingsStore, (s) => s.autoUpdateMode, scheduleCheck),
    () => {
      if (timer) clearTimeout(timer);
    },
  );

  if (host.window.notes) return;
  const notes = () => {
    if (startupEnded()) void showNotesOfNewVersion();
  };
  stops.add(
    watch(useStartupStore, (s) => s.phase, notes),
    useSettingsStore.subscribe((s, before) => {
      if (s.termsAcceptedAt !== before.termsAcceptedAt || s.lastSeenVersion !== before.lastSeenVersion) notes();
    }),
  );
});
