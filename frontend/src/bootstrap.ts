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
  const React = await import("react");
  const { createRoot } = await import("react-dom/client");
  const { default: App } = await import("./App");
  createRoot(rootElement).render(
    React.createElement(React.StrictMode, null, React.createElement(App)),
  );
}
