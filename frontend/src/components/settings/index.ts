import { defineArea } from "../../app/area";
import { isInShell } from "../../lib/env";
import { holdListener } from "../../lib/listeners";
import { listenForSettingsChanges, useSettingsStore } from "../../stores/settingsStore";

// Editor and shell detection start about fourteen small programs; nothing on
// the first screen needs their answers, so they wait until it has settled.
const DETECTION_DELAY_MS = 1500;

/** Follows the other windows' settings changes; finds the editors and shells once the page has settled. */
export const settingsArea = defineArea((_host, stops) => {
  if (isInShell()) stops.add(holdListener(listenForSettingsChanges()));
  const detection = setTimeout(() => {
    void useSettingsStore.getState().detectEditors();
    void useSettingsStore.getState().detectShells();
  }, DETECTION_DELAY_MS);
  stops.add(() => clearTimeout(detection));
});
