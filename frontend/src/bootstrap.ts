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
  // Fetched side by side: one after another, each would wait for the last.
  const [React, { createRoot }, { default: App }] = await Promise.all([
    import("react"),
    import("react-dom/client"),
    import("./App"),
  ]);
  createRoot(rootElement).render(
    React.createElement(React.StrictMode, null, React.createElement(App)),
  );
}
