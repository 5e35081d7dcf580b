import type { IDisposable, ITerminalAddon, Terminal } from "@xterm/xterm";

// A blinking cursor repaints twice a second for as long as the window is
// open. Like other terminals, the cursor blinks while the terminal is in use
// (typing, output, getting focus) and stays solid after a few idle seconds.
// An unfocused terminal does not blink at all (the renderers see to that).

/** Idle time after which the cursor stops blinking. */
export const CURSOR_IDLE_AFTER = 5000;

export class CursorIdleAddon implements ITerminalAddon {
  private terminal: Terminal | null = null;
  private subscriptions: IDisposable[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;
  private lastActivity = 0;

  constructor(private readonly idleAfter = CURSOR_IDLE_AFTER) {}

  activate(terminal: Terminal): void {
    this.terminal = terminal;
    this.subscriptions = [terminal.onData(this.wake), terminal.onWriteParsed(this.wake)];
    document.addEventListener("focusin", this.focused);
    this.wake();
  }

  dispose(): void {
    this.subscriptions.forEach((s) => s.dispose());
    this.subscriptions = [];
    document.removeEventListener("focusin", this.focused);
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.terminal = null;
  }

  private readonly focused = (event: FocusEvent) => {
    if (this.terminal && event.target === this.terminal.textarea) this.wake();
  };

  // Runs on every output chunk of a flood: a time stamp, and one timer at a time.
  private readonly wake = () => {
    const terminal = this.terminal;
    if (!terminal) return;
    this.lastActivity = Date.now();
    if (!terminal.options.cursorBlink) terminal.options.cursorBlink = true;
    if (!this.timer) this.timer = setTimeout(this.settle, this.idleAfter);
  };

  private readonly settle = () => {
    this.timer = null;
    const terminal = this.terminal;
    if (!terminal) return;
    const idle = Date.now() - this.lastActivity;
    if (idle < this.idleAfter) {
      this.timer = setTimeout(this.settle, this.idleAfter - idle);
      return;
    }
    terminal.options.cursorBlink = false;
  };
}
