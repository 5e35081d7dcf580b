import type { Terminal } from "@xterm/xterm";

/** A call held back until the terminal next draws its rows. */
export interface RenderDeferred {
  /** Asks for the call at the next render (once, however often asked). */
  mark(): void;
  /** Makes an asked-for call now, for a reader that needs it before the render. */
  catchUp(): void;
}

/**
 * Holds `call` back until the rows are drawn, for work xterm.js does after
 * every parsed write or scroll that only the next picture needs. Undone with
 * the terminal, as are the `cleanups`.
 */
export function deferToRender(terminal: Terminal, call: () => void, ...cleanups: (() => void)[]): RenderDeferred {
  let behind = false;
  const catchUp = () => {
    if (!behind) return;
    behind = false;
    call();
  };
  const rendered = terminal.onRender(catchUp);
  terminal.loadAddon({
    activate() {},
    dispose() {
      rendered.dispose();
      cleanups.forEach((cleanup) => cleanup());
    },
  });
  return {
    mark: () => {
      behind = true;
    },
    catchUp,
  };
}
