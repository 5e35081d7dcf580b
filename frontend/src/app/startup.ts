import { useProjectStore } from "../stores/projectStore";
import { useSettingsStore } from "../stores/settingsStore";
import { useStartupStore } from "../stores/startupStore";
import { useWorkspaceStore } from "../stores/workspaceStore";
import type { StartupStage, WindowKind } from "./area";
import { migrateLocalStorage } from "./migrateLocalStorage";

// The window's start-up: what earlier versions kept in local storage moves to
// the native store first; then every store loads, beside the areas' own
// loads; then the areas' steps that need the loaded records. The loading
// screen stays until all of it has ended.

type Step = () => Promise<unknown>;

export interface Startup {
  add(stage: StartupStage, step: Step): void;
  /** Runs the start-up once; its end, good or failed, is the start-up store's phase. */
  run(): Promise<void>;
}

export function createStartup(window: WindowKind): Startup {
  const steps: Record<StartupStage, Step[]> = { withStores: [], afterStores: [] };
  return {
    add: (stage, step) => void steps[stage].push(step),
    async run() {
      try {
        await migrateLocalStorage();
        const projectsRead = useProjectStore.getState().loadProjects();
        await Promise.all([
          projectsRead,
          useProjectStore.getState().loadGroups(),
          useSettingsStore.getState().loadSettings(),
          ...steps.withStores.map((step) => step()),
          // A project or group window opens the tabs its address names instead.
          window.dedicated ? Promise.resolve() : useWorkspaceStore.getState().loadWorkspaces(),
        ]);
        useStartupStore.setState({ projectsRead: await projectsRead });
        await Promise.all(steps.afterStores.map((step) => step()));
        useStartupStore.setState({ phase: "ready" });
      } catch (error) {
        console.error("Start-up failed:", error);
        useStartupStore.setState({ phase: "failed" });
      }
    },
  };
}
