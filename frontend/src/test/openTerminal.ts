import { Terminal } from "@xterm/xterm";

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

const openTerminals: Terminal[] = [];

/** A new terminal opened in the document; closeTerminals() disposes of it. */
export function openTerminal(options: ConstructorParameters<typeof Terminal>[0]): Terminal {
  const terminal = new Terminal({ allowProposedApi: true, ...options });
  openTerminals.push(terminal);
  openInDocument(terminal);
  return terminal;
}

/** Disposes of the terminals openTerminal() opened and empties the document. */
export function closeTerminals(): void {
  openTerminals.splice(0).forEach((terminal) => terminal.dispose());
  document.body.replaceChildren();
}
