import { defineArea } from "../../app/area";
import { holdListener } from "../../lib/listeners";
import { initAgentExecutionSync } from "../../stores/agentExecutionStore";
import { initForegroundProcessSync } from "../../stores/foregroundProcessStore";
import { initNotesSync, useNotesStore } from "../../stores/notesStore";

/**
 * Loads the notes board with the stores and keeps it in step with the other
 * windows; follows the terminals' foreground programs and the agents that
 * notes were sent to.
 */
export const notesArea = defineArea((host, stops) => {
  host.addStartupStep("withStores", () => useNotesStore.getState().loadConfig());
  stops.add(
    holdListener(initNotesSync()),
    holdListener(initForegroundProcessSync()),
    holdListener(initAgentExecutionSync()),
  );
});
