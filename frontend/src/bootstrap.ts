// Page start: the query alone decides the view. The ghost window must stay
// light (it is created while a tab is being dragged), so React and the
// application are imported only on the normal path, never statically here.
export async function startPage(search: string, rootElement: HTMLElement | null): Promise<void> {
  const params = new URLSearchParams(search);

  if (params.has("ghost")) {
    const { renderGhostView } = await import("./components/ghost/ghostView");
    renderGhostView(params, rootElement ?? document.body);
    return;
  }

  if (!rootElement) {
    throw new Error("root element not found");
  }
  // The window's areas and stores need no React: started first, on their own
  // (asked beside the rest, they waited for it), their commands are answered
  // while the rest is fetched and evaluated.
  const { startWindowEarly } = await import("./app/windowStart");
  startWindowEarly();
  // The views that hold terminals are the largest chunk. A window that shows
  // them is rendered once they are in, so that its first render has them; a
  // notes window shows none and never fetches them. Fetched side by side with
  // React: one after another, each would wait for the last.
  const viewsIn =
    params.get("notes") === "true"
      ? null
      : import("./app/firstViews").then(({ preloadFirstViews }) => preloadFirstViews()).catch(() => {});
  const [React, { createRoot }, { default: App }] = await Promise.all([
    import("react"),
    import("react-dom/client"),
    import("./App"),
    viewsIn,
  ]);
  createRoot(rootElement).render(
    React.createElement(React.StrictMode, null, React.createElement(App)),
  );
}
