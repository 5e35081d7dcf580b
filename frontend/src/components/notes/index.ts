import { defineArea } from "../../app/area";
import { holdListener } from "../../lib/listeners";
import { initNotesSync, useNotesStore } from "../../stores/notesStore";

/** Loads the notes board with the stores and keeps it in step with the other windows. */
export const notesArea = defineArea((host, stops) => {
  host.addStartupStep("withStores", () => useNotesStore.getState().loadConfig());
  stops.add(holdListener(initNotesSync()));
});
