import { isDedicatedWindow, isNotesWindow } from "../lib/windowKind";
import { activateAreas, type AreaHost, type WindowKind } from "./area";
import { AREAS } from "./areas";
import { createStartup } from "./startup";

// A window's areas and its start-up need no React: the page's entry starts
// them before react-dom and the views are evaluated, so the stores' commands
// are answered while those load. The root component takes the started window
// when it mounts and connects what only it can show.

/** What the root component shows when an area asks. */
export interface RootViews {
  openCommandPalette(): void;
  toggleSidebar(): void;
}

export interface StartedWindow {
  /** Areas' asks reach these views from now on (asks before are dropped); gives back the undo. */
  connect(views: RootViews): () => void;
  /** Disposes the areas in reverse order. */
  dispose(): void;
}

/** What a window's address says it is. */
export function readWindowKind(): WindowKind {
  return { dedicated: isDedicatedWindow(), notes: isNotesWindow() };
}

export function startWindow(kind: WindowKind): StartedWindow {
  let views: RootViews | null = null;
  const startup = createStartup(kind);
  const host: AreaHost = {
    window: kind,
    addStartupStep: startup.add,
    openCommandPalette: () => views?.openCommandPalette(),
    toggleSidebar: () => views?.toggleSidebar(),
  };
  const dispose = activateAreas(AREAS.map((area) => area()), host);
  void startup.run();
  return {
    connect(next) {
      views = next;
      return () => {
        if (views === next) views = null;
      };
    },
    dispose,
  };
}

let early: StartedWindow | null = null;

/** Starts this page's window ahead of its root component. */
export function startWindowEarly(): void {
  early ??= startWindow(readWindowKind());
}

/** The window started early, once; otherwise (a remount, tests) one started now. */
export function takeStartedWindow(kind: WindowKind): StartedWindow {
  const started = early ?? startWindow(kind);
  early = null;
  return started;
}
