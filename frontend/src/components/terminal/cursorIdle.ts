import type { IDisposable, ITerminalAddon, Terminal } from "@xterm/xterm";

// A blinking cursor repaints twice a second for as long as the window is
// open. Like other terminals, the cursor blinks while the terminal is in use
// (typing, output, getting focus) and stays solid after a few idle seconds.
// An unfocused terminal does not blink at all (the renderers see to that).
//
// The DOM renderer blinks with a CSS animation, which keeps the web view's
// animation clock ticking every frame for two changes a second. Its animation
// is switched off (app.css) and the blink is a class on the rows, toggled by
// a timer that runs only while the focused terminal blinks.
//
// The blink option itself is set only on the focused terminal: any option
// change makes the DOM renderer rebuild its style sheets and measure its
// font (tens of milliseconds on a software-rendered page), and an unfocused
// terminal draws the same cursor either way. Terminals start solid.

/** Idle time after which the cursor stops blinking. */
export const CURSOR_IDLE_AFTER = 5000;
/** The cursor shows for this long, then hides for as long. */
export const CURSOR_BLINK_HALF = 500;
/** On the DOM renderer's rows while the blinking cursor is hidden. */
export const CURSOR_HIDDEN_CLASS = "cursor-blink-hidden";

export class CursorIdleAddon implements ITerminalAddon {
  private terminal: Terminal | null = null;
  private subscriptions: IDisposable[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;
  private blinkTimer: ReturnType<typeof setTimeout> | null = null;
  private hidden = false;
  private lastActivity = 0;

  constructor(
    private readonly idleAfter = CURSOR_IDLE_AFTER,
    private readonly blinkHalf = CURSOR_BLINK_HALF,
  ) {}

  activate(terminal: Terminal): void {
    this.terminal = terminal;
    this.subscriptions = [terminal.onData(this.wake), terminal.onWriteParsed(this.wake)];
    document.addEventListener("focusin", this.focused);
    document.addEventListener("focusout", this.unfocused);
    this.wake();
  }

  dispose(): void {
    this.subscriptions.forEach((s) => s.dispose());
    this.subscriptions = [];
    document.removeEventListener("focusin", this.focused);
    document.removeEventListener("focusout", this.unfocused);
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.stopBlink();
    this.terminal = null;
  }

  private readonly focused = (event: FocusEvent) => {
    if (this.terminal && event.target === this.terminal.textarea) this.wake();
  };

  private readonly unfocused = (event: FocusEvent) => {
    if (this.terminal && event.target === this.terminal.textarea) this.stopBlink();
  };

  // Runs on every output chunk of a flood: a time stamp, and one timer of
  // each kind at a time.
  private readonly wake = () => {
    const terminal = this.terminal;
    if (!terminal) return;
    this.lastActivity = Date.now();
    if (!this.timer) this.timer = setTimeout(this.settle, this.idleAfter);
    if (!this.hasFocus()) return;
    if (!terminal.options.cursorBlink) terminal.options.cursorBlink = true;
    // Activity shows the cursor at once, for a whole half period.
    if (this.hidden || !this.blinkTimer) {
      this.stopBlink();
      this.blinkTimer = setTimeout(this.blink, this.blinkHalf);
    }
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
    this.stopBlink();
  };

  private readonly blink = () => {
    this.blinkTimer = null;
    if (!this.terminal?.options.cursorBlink || !this.hasFocus()) {
      this.stopBlink();
      return;
    }
    this.setHidden(!this.hidden);
    this.blinkTimer = setTimeout(this.blink, this.blinkHalf);
  };

  private stopBlink(): void {
    if (this.blinkTimer) clearTimeout(this.blinkTimer);
    this.blinkTimer = null;
    this.setHidden(false);
  }

  private setHidden(hidden: boolean): void {
    if (this.hidden === hidden) return;
    this.hidden = hidden;
    this.terminal?.element?.querySelector(".xterm-rows")?.classList.toggle(CURSOR_HIDDEN_CLASS, hidden);
  }

  private hasFocus(): boolean {
    const textarea = this.terminal?.textarea;
    return !!textarea && document.activeElement === textarea && document.hasFocus();
  }
}
