import { create } from "zustand";

// Where this window's start-up stands. The loading screen shows while it
// loads; areas that act on the loaded records (closing tabs whose project is
// gone, the update check) wait for it to end.

export type StartupPhase = "loading" | "ready" | "failed";

export interface StartupState {
  phase: StartupPhase;
  /** False when the project list could not be read: tabs are then not judged by it. */
  projectsRead: boolean;
}

export const useStartupStore = create<StartupState>()(() => ({ phase: "loading", projectsRead: false }));

/** Whether the start-up has ended, well or not. */
export function startupEnded(): boolean {
  return useStartupStore.getState().phase !== "loading";
}
