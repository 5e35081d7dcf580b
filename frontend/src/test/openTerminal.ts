import type { Terminal } from "@xterm/xterm";

/** Opens `terminal` in a container of the document, as a pane does; returns the container. */
export function openInDocument(terminal: Terminal): HTMLDivElement {
  // jsdom lacks what opening a terminal asks of the window.
  window.matchMedia ??= (() => ({ matches: false, addListener() {}, removeListener() {} })) as never;
  const container = document.createElement("div");
  document.body.appendChild(container);
  terminal.open(container);
  return container;
}

/** Settles at the terminal's next render. */
export function nextRender(terminal: Terminal): Promise<void> {
  return new Promise((resolve) => {
    const once = terminal.onRender(() => {
      once.dispose();
      resolve();
    });
  });
}
