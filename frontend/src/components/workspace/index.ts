import { defineArea } from "../../app/area";
import { isInShell } from "../../lib/env";
import { homeFolder } from "../../lib/homeFolder";
import { watch } from "../../lib/storeWatch";
import { useProjectStore } from "../../stores/projectStore";
import { startupEnded, useStartupStore } from "../../stores/startupStore";
import { closeStaleTabs, openAddressedTabs, reclaimSavedTabs } from "./tabsAtStart";

// The area's entry is in the page's first chunk: it imports none of the views
// (they bring the terminal).

/**
 * The window's tabs once the projects are known: stale ones close, a project
 * or group window opens the tabs its address names, the main window claims
 * its saved ones again. Also asks for the home folder early, for the main
 * window's quick terminal.
 */
export const workspaceArea = defineArea((host, stops) => {
  const { dedicated } = host.window;
  if (isInShell() && !dedicated) void homeFolder().catch(() => {});

  let tabsTaken = false;
  const onRecords = () => {
    if (!startupEnded()) return;
    closeStaleTabs();
    if (tabsTaken || useProjectStore.getState().projects.length === 0) return;
    if (dedicated) {
      tabsTaken = true;
      openAddressedTabs();
    } else if (isInShell()) {
      tabsTaken = true;
      reclaimSavedTabs();
    }
  };
  stops.add(
    watch(useStartupStore, (s) => s.phase, onRecords),
    watch(useProjectStore, (s) => s.projects, onRecords),
  );
});
