import { lazy, type ComponentType, type LazyExoticComponent } from "react";

// A view in a chunk of its own that the page fetches ahead of its first
// render. React.lazy suspends on a first render even when the import has
// already ended, and a suspended view that shows its fallback is revealed
// only after React's fallback throttle (300 ms). Once loaded, this one
// renders at once: its loader answers with a thenable that resolves as it
// is called.

export interface PreloadedLazy<P extends object> {
  readonly Component: LazyExoticComponent<ComponentType<P>>;
  /** Fetches the view's chunk; a failed fetch is tried again on the next call. */
  preload(): Promise<ComponentType<P>>;
  /** Whether a preload has brought the view in. */
  isLoaded(): boolean;
}

export function preloadedLazy<P extends object>(load: () => Promise<ComponentType<P>>): PreloadedLazy<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const preload = () =>
    (loading ??= load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    ));
  const Component = lazy(() => {
    const ready = loaded;
    if (ready === null) return preload().then((component) => ({ default: component }));
    const settled: PromiseLike<{ default: ComponentType<P> }> = {
      then: (resolve) => (resolve?.({ default: ready }), settled) as never,
    };
    return settled as Promise<{ default: ComponentType<P> }>;
  });
  return { Component, preload, isLoaded: () => loaded !== null };
}
