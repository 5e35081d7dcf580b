// The front end's areas (tabs, window, updater, …) start and stop through one
// small contract, so the root component knows none of them: the window's
// start activates the listed areas in order, and they are disposed in reverse
// order when the root component goes. An area keeps its own state and stops whatever it started.

/** What a window's address says it is; fixed for the page's life. */
export interface WindowKind {
  /** A project or group window. */
  readonly dedicated: boolean;
  readonly notes: boolean;
}

/** When a start-up step runs: beside the stores' load, or once they hold their records. */
export type StartupStage = "withStores" | "afterStores";

export interface AreaHost {
  readonly window: WindowKind;
  /**
   * Adds work that the loading screen waits for. Steps of a stage run side by
   * side, started in the order the areas added them; a failure fails the start-up.
   */
  addStartupStep(stage: StartupStage, step: () => Promise<unknown>): void;
  /** What the root component shows that an area may ask for. */
  openCommandPalette(): void;
  toggleSidebar(): void;
}

export interface Area {
  activate(host: AreaHost): void;
  dispose(): void;
}

/** Stop functions, run in reverse order of their adding. */
export class Stops {
  private stops: (() => void)[] = [];

  add(...stops: (() => void)[]): void {
    this.stops.push(...stops);
  }

  runAll(): void {
    const stops = this.stops.reverse();
    this.stops = [];
    for (const stop of stops) stop();
  }
}

/** An area built by a function that starts it and adds what stops it: most areas need no more. */
export function defineArea(start: (host: AreaHost, stops: Stops) => void): () => Area {
  return () => {
    const stops = new Stops();
    return {
      activate: (host) => start(host, stops),
      dispose: () => stops.runAll(),
    };
  };
}

/** Activates the areas in order; the function given back disposes them in reverse order. */
export function activateAreas(areas: readonly Area[], host: AreaHost): () => void {
  for (const area of areas) area.activate(host);
  return () => {
    for (const area of [...areas].reverse()) area.dispose();
  };
}
