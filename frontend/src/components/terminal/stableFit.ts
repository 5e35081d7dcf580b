import { FitAddon } from "@xterm/addon-fit";
import type { ITerminalAddon, Terminal } from "@xterm/xterm";

// Fitting a terminal to its container makes the viewport re-synchronise its
// scroll position, which jumps the view (and the scrollbar) to a remembered
// offset. The fit here holds that synchronisation off for its duration and
// forgets the remembered offset afterwards. The viewport fields belong to
// xterm.js 6.0.0 (pinned); re-check them when upgrading.

interface ViewportInternals {
  _sync?: (...args: unknown[]) => void;
  _latestYDisp?: number;
}

function viewportOf(terminal: Terminal): ViewportInternals | undefined {
  return (terminal as unknown as { _core?: { _viewport?: ViewportInternals } })._core?._viewport;
}

export class StableFitAddon implements ITerminalAddon {
  private readonly fitter = new FitAddon();
  private terminal: Terminal | null = null;

  activate(terminal: Terminal): void {
    this.terminal = terminal;
    this.fitter.activate(terminal);
  }

  dispose(): void {
    this.fitter.dispose();
    this.terminal = null;
  }

  /** Fits the terminal to its container without letting the viewport jump; throws while it cannot be measured. */
  fit(): void {
    const viewport = this.terminal ? viewportOf(this.terminal) : undefined;
    const sync = viewport?._sync;
    if (viewport && sync) viewport._sync = () => {};
    try {
      this.fitter.fit();
    } finally {
      if (viewport && sync) {
        viewport._sync = sync;
        viewport._latestYDisp = undefined;
      }
    }
  }
}
