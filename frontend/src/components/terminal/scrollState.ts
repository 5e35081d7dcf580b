import type { IDisposable, ITerminalAddon, Terminal } from "@xterm/xterm";

// Whether the view shows the newest output (else the pane offers a way back
// down). Checked at most once per frame, as a flood scrolls on every line,
// and only while a pane watches.

export class ScrollStateAddon implements ITerminalAddon {
  private terminal: Terminal | null = null;
  private watching: IDisposable | null = null;

  activate(terminal: Terminal): void {
    this.terminal = terminal;
  }

  dispose(): void {
    this.watching?.dispose();
    this.terminal = null;
  }

  /** Reports now and after every change whether the view is at the bottom; one watcher at a time. */
  watch(listener: (atBottom: boolean) => void): IDisposable {
    this.watching?.dispose();
    const terminal = this.terminal;
    if (!terminal) return { dispose() {} };
    let frame = 0;
    const check = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const buffer = terminal.buffer.active;
        listener(buffer.viewportY >= buffer.baseY);
      });
    };
    const scrolled = terminal.onScroll(check);
    const parsed = terminal.onWriteParsed(check);
    check();
    const watching = {
      dispose: () => {
        scrolled.dispose();
        parsed.dispose();
        if (frame) cancelAnimationFrame(frame);
        frame = 0;
        if (this.watching === watching) this.watching = null;
      },
    };
    this.watching = watching;
    return watching;
  }
}
