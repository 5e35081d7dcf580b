import { preloadedLazy } from "../lib/preloadedLazy";

// The views that hold terminals bring xterm.js, most of the page's code: they
// come in a chunk of their own, which the page's entry fetches right after
// the window's start, so that neither the first command nor the stores wait
// for it. The loading screen stays until they are in, so that the first
// terminal is not held back by a suspended view's reveal.

export const welcomeView = preloadedLazy(() => import("../components/workspace/WelcomeView").then((m) => m.WelcomeView));
export const workspaceView = preloadedLazy(() =>
  import("../components/workspace/WorkspaceView").then((m) => m.WorkspaceView),
);

export const firstViewsLoaded = () => welcomeView.isLoaded() && workspaceView.isLoaded();

/** Settles once both are in or failed; a view that failed to load fails where it is shown. */
export function preloadFirstViews(): Promise<unknown> {
  return Promise.allSettled([welcomeView.preload(), workspaceView.preload()]);
}
