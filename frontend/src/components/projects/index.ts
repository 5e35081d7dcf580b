import { defineArea } from "../../app/area";
import { holdListener } from "../../lib/listeners";
import { listenForStoreChanges } from "../../stores/projectStore";

/** Keeps this window's projects and groups in step with the other windows' changes. */
export const projectsArea = defineArea((_host, stops) => {
  stops.add(holdListener(listenForStoreChanges()));
});
